/*
 * Plays the postcard of global.call_id, or of 0 when none is set: the id names both the skeleton
 * file and the sound. Each end of the animation restarts the sound and lets touches close the
 * card.
 */
#include "games/postcards/postcard.h"

#include <string>

#include "audio/playback.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(postcard, "postcard");

namespace {
std::string card_sound() {
  return "snd_postcard_" + num_text(global.call_id.value_or(0));
}
}  // namespace

void postcard::on_create() {
  mt_global = true;
  // Fixed at creation, so moving the card later does not move the touch band.
  envelope_y = y;
  art_.load("postcard_" + num_text(global.call_id.value_or(0)) + ".json");
  art_.on_loop = [this] { played_through(); };
  n_stack_sound(card_sound());
}

void postcard::played_through() {
  game::audio().stop_all();
  stop_snd(card_sound());
  n_stack_sound(card_sound());
  close = true;
}

void postcard::on_step() {
  art_.advance();
  if (++frames > 10L * eng::kFps) world().go_to("main");
}

void postcard::on_draw() {
  art_.draw(x, y, 1);
}

void postcard::on_press_anywhere() {
  if (!close) return;
  if (mt_mouse_y > envelope_y - 230 && mt_mouse_y < envelope_y + 230) world().go_to("main");
}
