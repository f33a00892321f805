/*
 * A tap on a menu entry starts a short chain: the press sets timer 0, the timer raises user event
 * 0, and that event changes the scene and records the visit. The shared choice_pending flag on the
 * menu frame holds off both entries while the chain runs.
 */
#include "drawing/neon/neon_btn.h"

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/game.h"
#include "core/global.h"
#include "core/settings.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "phone/game_menus.h"

DINDOLO_KIND(neon_btn, "neon_btn");

namespace {
constexpr int kChoiceDelay = 5;

neon_frame_btn* menu() {
  return game::world().first<neon_frame_btn>();
}
}  // namespace

const char* neon_btn::scene() const {
  return index == 0 ? "draw_neon" : "draw_bengal";
}

void neon_btn::on_tap_pressed() {
  auto* frame = menu();
  // Without this a second tap within the five frames could start another choice.
  if (frame && frame->choice_pending) return;
  snd("snd_click");
  // A board still to come: the entry only clicks and the menu waits for another choice.
  if (!world().scene_exists(scene())) return;
  if (global.sound_manager) global.sound_manager->_stop({"nd_tutorial_1", "nd_tutorial_hint"}, true);
  set_timer(0, kChoiceDelay);
  // Set only once the scene is known to exist, since a flag raised for a missing board would leave
  // the menu deaf.
  if (frame) frame->choice_pending = true;
}

void neon_btn::on_timer(int n) {
  if (n == 0) raise(0);
}

void neon_btn::on_user_event(int n) {
  if (n != 0) return;
  world().go_to(scene());
  send_event(index == 0 ? "rm_draw_neon" : "rm_draw_bengal", "enter", "main_menu");
  game::ini::write_real("draw_neon.ini", "visited", index == 0 ? "neon" : "bengal", 1);
  refresh_drawing_games_new();
}

void neon_btn::on_scene_end() {
  destroy();
}
