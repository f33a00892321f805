/*
 * Shows a hand that sweeps sideways for about 167 steps and then destroys itself; show_help
 * creates it and sets its direction, and remove_help ends it early.
 */
#include "phone/helper.h"

#include <cmath>

#include "core/art.h"
#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(helper, "helper");

void helper::on_create() {
  if (world().count<helper>() > 1) {
    destroy();
    return;
  }
  if (!image) image = builtin_sprite("spr_helper");
  tim = 5;
  x = world().scene_width() / 2;
  y = world().scene_height() / 2;
  depth = -4000;
  mt_global = true;
}

void helper::on_step() {
  tim -= 0.03;
  if (tim < 0) destroy();
}

void helper::on_press_anywhere() {
  // For about the first hundred steps (5 down to 2 at 0.03 each) a press is ignored, so the hint
  // can't be dismissed at once.
  if (tim < 2) destroy();
}

void helper::on_draw() {
  // The hand sweeps towards the edge it points at, over and over, and fades in its last moments.
  const double t = (5 - tim) / 0.03;
  // One sweep covers 60 units in 50 steps: at tim 4.25, t is 25 and the offset 30.
  const double sweep = 60 * std::fmod(t / 50.0, 1.0);
  const double dir = image_xscale < 0 ? -1 : 1;
  const double keep_x = x;
  const double keep_alpha = image_alpha;
  x = keep_x + dir * sweep;
  image_alpha = std::clamp(tim, 0.0, 1.0);
  draw_self();
  x = keep_x;
  image_alpha = keep_alpha;
}

void show_help(eng::World& world, bool mirrored) {
  if (world.exists<helper>()) return;
  auto& hand = world.create<helper>(world.scene_width() / 2, world.scene_height() / 2, -4000);
  if (hand.alive()) hand.image_xscale = mirrored ? -1 : 1;
}

void remove_help(eng::World& world) {
  world.destroy_all<helper>();
}
