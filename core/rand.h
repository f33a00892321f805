#pragma once
// The game's one random generator (seeded by --seed); integer draws include both ends.
namespace game {

int irandom(int lo, int hi);
// Re-seeds from the clock, mixed with a count of earlier re-seeds so that two in one frame differ.
void randomize();

}  // namespace game
