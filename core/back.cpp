/*
 * Takes the player out of a scene and lets the device save power when nobody touches it. The back
 * button goes to main through a short timer, while button_back plays its press animation and then
 * returns to the previous scene, in "lang" only. Both first check for a pending language choice,
 * which blocks leaving, and then for a running download, which the tap cancels instead of leaving.
 */
#include "core/back.h"

#include <array>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/platform.h"
#include "core/seams.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(back, "back");
DINDOLO_KIND(button_back, "button_back");
DINDOLO_KIND(power_save, "power_save");

bool language_choice_pending() {
  // Unset seams count as no buttons, so leaving is then allowed.
  return global.current_mod == "xx" && seams().language_button_exists && seams().language_button_exists();
}

bool cancel_language_download() {
  if (!seams().language_downloading || !seams().language_downloading()) return false;
  // The download is stopped before the controller is told. True tells the caller that the tap is
  // used up.
  if (seams().cancel_language_download) seams().cancel_language_download();
  if (seams().language_cancelled) seams().language_cancelled();
  return true;
}

void back::on_create() {
  const std::string scene = world().scene_name();
  // In these two cases the language screen has no way back, so the button removes itself before
  // any set-up.
  if (scene == "lang" && (global.current_mod == "xx" || global.language_after_update)) {
    destroy();
    return;
  }
  if (!image) image = builtin_sprite("spr_back");
  if (scene == "lang") mantain(*this, "left");
  depth = -3000;
  double half_w = art_size(*this).w * image_xscale / 2;
  x = half_w + 5;
  static const std::array<const char*, 5> kCornerScenes{"hamster_run", "humster_eat", "hamster_gym", "dance",
                                                        "pop_it"};
  for (auto* s : kCornerScenes) {
    if (scene != s) continue;
    // Half the width serves for both directions. Art 100 wide at scale 1 sits 60 from the left
    // edge and 70 above the bottom, each shifted by the view's delta.
    x = global.view_delta_w + half_w + 10;
    y = global.view_height + global.view_delta_h - half_w - 20;
    xstart = x;
    ystart = y;
  }
}

void back::on_step() {
  const std::string scene = world().scene_name();
  if ((scene == "humster_eat" || scene == "hamster_gym") && seams().anchor_to_back) seams().anchor_to_back(y);
}

void back::on_tap_pressed() {
  snd("snd_click");
}

void back::on_tap_released() {
  send_telephone(R"({"Function":{"Contact":"exit"}})");
  if (language_choice_pending()) return;
  if (cancel_language_download()) return;
  // Leaving waits 0.15 seconds; on_timer makes the actual change.
  set_timer_seconds(1, 0.15);
  if (global.next) send_session_event("get_message", "back_tap");
}

void back::on_timer(int n) {
  if (n == 1) world().go_to("main");
}

void button_back::on_create() {
  if (!image) image = builtin_sprite("spr_back");
}

void button_back::on_tap_pressed() {
  if (language_choice_pending()) return;
  snd("snd_click");
  animated_button::on_tap_pressed();
}

void button_back::on_step() {
  animated_button::on_step();
  // The device's back key skips the animation. It is read after the base step, which may itself
  // raise 15 and leave, hence the alive() check.
  if (world().scene_name() == "lang" && engine().input().back_pressed() && alive()) {
    snd("snd_click");
    leave();
  }
}

void button_back::on_user_event(int n) {
  // The base class notifies its target first, before leave() can change the scene.
  animated_button::on_user_event(n);
  if (n == 15) leave();
}

void button_back::leave() {
  if (world().scene_name() != "lang" || language_choice_pending()) return;
  if (cancel_language_download()) return;
  if (game::has_audio()) game::audio().stop_all();
  world().go_to(global.prev_scene);
}

void power_save::on_create() {
  mt_global = true;
  mt_beside_modal = true;  // a grown-up busy in a menu or the check keeps the screen awake too
  step = 0;
}

void power_save::on_step() {
  // The count restarts here, so saving is switched on again every two minutes until event 0 turns
  // it off.
  if (++step >= 120L * eng::kFps) {
    game::set_power_saving(true);
    step = 0;
  }
  if (game::development_keys() && engine().input().key_pressed(eng::key_char('h'))) world().go_to("humster_eat");
}

void power_save::on_user_event(int n) {
  if (n != 0) return;
  game::set_power_saving(false);
  step = 0;
}

void power_save::on_scene_start() {
  if (world().scene_name() == "main") raise(0);
}
