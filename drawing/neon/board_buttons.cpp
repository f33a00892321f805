/*
 * Turns a tap on either top-plate button into three effects: a particle burst, a sound and an
 * action on the board's renderer. The fx pointer and the renderer id are filled in after creation,
 * so both tap handlers test what they find before using it.
 */
#include "drawing/neon/board_buttons.h"

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/global.h"
#include "drawing/neon/board_renderer.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(draw_neon_cloud_bt, "draw_neon_cloud_bt");
DINDOLO_KIND(draw_neon_star_bt, "draw_neon_star_bt");
DINDOLO_KIND(draw_bengal_cloud_bt, "draw_bengal_cloud_bt");
DINDOLO_KIND(draw_bengal_star_bt, "draw_bengal_star_bt");

namespace {
void play_effect(const char* name) {
  if (global.sound_manager) global.sound_manager->play_file_snd(name);
}
}  // namespace

void board_cloud_bt::on_create() {
  image = load_sprite("spr_draw_neon_cloud", "asets/draw_neon/cloud.png");
  depth = -100;
}

void board_cloud_bt::on_tap_pressed() {
  if (fx) fx->rain(200);
  play_effect("snd_rain");
  // A renderer that is gone is skipped; user event 0 empties both the live line and the canvas.
  if (auto* r = world().find<board_renderer>(renderer)) r->raise(0);
}

void board_star_bt::on_create() {
  image = load_sprite("spr_draw_neon_star", "asets/draw_neon/star.png");
  image_xscale = image_yscale = 0.8;
  depth = -100;
}

void board_star_bt::on_tap_pressed() {
  if (fx) fx->stars(200);
  play_effect("snd_star_background");
  if (auto* r = world().find<board_renderer>(renderer)) r->next_board_colour();
}
