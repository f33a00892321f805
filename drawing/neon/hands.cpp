/*
 * A thin layer between the boards and the hand entities, which callers hold by id instead of by
 * pointer. Each call on a prompt hand looks the id up again, so an id whose hand has gone makes
 * the call do nothing, or answer false. The pointing hand has no id and is found by its type.
 */
#include "drawing/neon/hands.h"

#include "core/game.h"
#include "drawing/prompts/pull_prompt.h"
#include "engine/app/world.h"
#include "games/quartet/quartet_help.h"

namespace {
pull_prompt* hand_of(eng::EntityId id) {
  return game::world().find<pull_prompt>(id);
}
}  // namespace

eng::EntityId make_prompt_hand(double depth, int idle_frames) {
  auto& hand = game::world().create<pull_prompt>(0, 0, depth);
  // The hand counts its first wait from what it was made with; only the later ones are the board's.
  hand.init_timer_prompt = idle_frames;
  // With idle_frames at 600 the first wait is still the default 300 frames; 600 applies from the
  // first reset_timer() on.
  return hand.id();
}

void prompt_reset(eng::EntityId hand) {
  if (auto* h = hand_of(hand)) h->reset_timer();
}

bool prompt_showing(eng::EntityId hand) {
  auto* h = hand_of(hand);
  return h && h->is_start;
}

void prompt_on_entity(eng::EntityId hand, eng::Entity& target, std::function<bool()> usable, bool mirrored) {
  auto* h = hand_of(hand);
  if (!h) return;
  // The record passes its entity, but the board's condition takes none; an empty function counts
  // as not usable.
  auto condition = [usable = std::move(usable)](eng::Entity&) { return usable && usable(); };
  if (mirrored) {
    h->add_pull<tap_prompt_obj_inverse>(target, std::move(condition));
  } else {
    h->add_pull<tap_prompt_obj>(target, std::move(condition));
  }
}

void prompt_at(eng::EntityId hand, double x, double y, std::function<bool()> usable) {
  if (auto* h = hand_of(hand)) h->add_pull<tap_prompt_coord>(std::move(usable), x, y);
}

void load_pointing_hand() {
  quartet_help_art();
}

void show_pointing_hand(double x, double y, bool mirrored, double depth) {
  auto& hand = show_quartet_help(game::world(), x, y, depth);
  // Flipping the sign keeps whatever size the hand was given.
  if (mirrored) hand.image_xscale = -hand.image_xscale;
}

bool pointing_hand_exists() {
  return game::world().exists<quartet_help>();
}
