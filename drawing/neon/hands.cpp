#include "drawing/neon/hands.h"

// Until the prompt hand and the pointing hand are part of the game, the boards run without them: no
// prompt shows, no hand points, and nothing waits for either.

eng::EntityId make_prompt_hand(double, int) {
  return {};
}
void prompt_reset(eng::EntityId) {}
bool prompt_showing(eng::EntityId) {
  return false;
}
void prompt_on_entity(eng::EntityId, eng::Entity&, std::function<bool()>, bool) {}
void prompt_at(eng::EntityId, double, double, std::function<bool()>) {}

void show_pointing_hand(double, double, bool, double) {}
bool pointing_hand_exists() {
  return false;
}
