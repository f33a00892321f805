// Game-wide wiring that does not belong to one room.
