/*
 * Two buttons open the same kind of menu frame, told apart by its type string. Each does its work
 * in user event 0, which does nothing while a menu is already open. btn_dance raises that event
 * itself from the press, while btn_ham leaves touch handling to push_button.
 */
#include "phone/menu_buttons.h"

#include "audio/playback.h"
#include "audio/songs.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "phone/game_menus.h"
#include "phone/panel.h"
#include "phone/panel_link.h"
#include "phone/quartet_link.h"

DINDOLO_KIND(btn_ham, "btn_ham");
DINDOLO_KIND(btn_dance, "btn_dance");

namespace {
frame_btn& open_menu(const char* type, double y) {
  auto& w = game::world();
  // A panel held by the finger that opened the menu would never hear its release under it.
  release_side_panels();
  auto& frame = w.create<frame_btn>(w.scene_width() / 2, y, -5500);
  // Set after create returns, so whatever runs inside create still sees the default "games".
  frame.btn_type = type;
  frame.init = true;
  return frame;
}
}  // namespace

void btn_ham::on_create() {
  image = asset_add_includes("spr_hamster_menu_btn.png");
  image_speed = 0;
  image_xscale = image_yscale = 0.8;
  push_button::on_create();
  // on_step copies these over the image's scale, so a size set on the image alone would be lost.
  image_xscale_ = image_yscale_ = 0.8;
}

void btn_ham::on_scene_start() {
  image = asset_add_includes("spr_hamster_menu_btn.png");
  refresh_drawing_games_new();
}

void btn_ham::on_step() {
  push_button::on_step();
  image_xscale = image_xscale_;
  image_yscale = image_yscale_;
}

void btn_ham::on_user_event(int n) {
  if (n != 0 || game_menu_open()) return;
  auto_disable_bnt_play();
  open_menu("games", world().scene_height() * 0.65);
  // The band goes quiet under the menu, its build-up stopped.
  if (auto* band = quartet_controller()) band->disabled_quartet();
}

void btn_ham::on_draw() {
  draw_self();
  if (!drawing_games_new()) return;
  // The badge scales with the button: at 0.8 both factors are 1, which puts it 45 left of the
  // centre and 50 above.
  const double sx = image_xscale + 0.2, sy = image_yscale + 0.2;
  draw_new_flag(x - 45 * sx, y - 50 * sy, 0.9 * sx, 0.7 * sy);
}

void btn_dance::on_create() {
  image = builtin_sprite("spr_btn_dance");
  image_speed = 0;
}

void btn_dance::on_tap_pressed() {
  auto* panel = right_panel();
  if ((panel && (panel->panel_open || panel->down)) || global.snd_mode == 6) return;
  raise(0);
}

void btn_dance::on_user_event(int n) {
  if (n != 0 || game_menu_open()) return;
  auto_disable_bnt_play();
  send_session_event("dance", "dance_tap");
  open_menu("dance", world().scene_height() * 0.6);
  snd("snd_click");
}
