/*
 * Turns a press into a shake and an action on the band, once the band exists and nothing blocks
 * it. The shared base checks and shakes; the derived buttons supply the picture and act.
 */
#include "games/quartet/quartet_buttons.h"

#include "audio/playback.h"
#include "core/art.h"
#include "engine/app/kinds.h"
#include "games/quartet/quartet_ctl.h"
#include "phone/panel_link.h"

DINDOLO_KIND(quartet_firework_btn, "quartet_firework_btn");
DINDOLO_KIND(quartet_change_song, "quartet_change_song");

void quartet_button::on_tap_pressed() {
  auto* band = quartet_band();
  if (!band || !ready() || right_panel_overlaps(*this) || band->curtain_exists() || right_panel_dragged())
    return;
  shake = 10;
  act();
}

void quartet_button::on_draw() {
  if (shake > 0) {
    // The angle swings 10, -9, 8, -7 and so on down to -1 degrees, one swing per draw, then rests
    // at 0.
    image_angle = shake % 2 == 1 ? -shake : shake;
    --shake;
  } else {
    image_angle = 0;
  }
  draw_self();
}

void quartet_firework_btn::on_create() {
  image = load_sprite("spr_quartet_firework_btn", "asets/quartet/firework_btn.png");
}

void quartet_firework_btn::act() {
  active = true;
  if (auto* band = quartet_band()) band->start_fireworks();
}

void quartet_change_song::on_create() {
  image = load_sprite("spr_quartet_change_song_btn", "asets/quartet/change_song_btn.png");
}

void quartet_change_song::act() {
  if (auto* band = quartet_band()) band->change_song();
}
