#include "drawing/neon/hands.h"

#include "core/game.h"
#include "engine/app/world.h"
#include "games/quartet/quartet_help.h"

// Until the prompt hand is part of the game the boards run without it: no prompt shows and nothing
// waits for one.

eng::EntityId make_prompt_hand(double, int) {
  return {};
}
void prompt_reset(eng::EntityId) {}
bool prompt_showing(eng::EntityId) {
  return false;
}
void prompt_on_entity(eng::EntityId, eng::Entity&, std::function<bool()>, bool) {}
void prompt_at(eng::EntityId, double, double, std::function<bool()>) {}

void show_pointing_hand(double x, double y, bool mirrored, double depth) {
  auto& hand = show_quartet_help(game::world(), x, y, depth);
  if (mirrored) hand.image_xscale = -hand.image_xscale;
}

bool pointing_hand_exists() {
  return game::world().exists<quartet_help>();
}
