/*
 * Keeps presses apart with a block flag in every button of the kind: a press sets it on the
 * others, and a release or sliding off clears it. press() and release() choose the animation
 * state. on_step() moves the scale and watches for the pointer leaving.
 */
#include "languages/controller_button.h"

#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(controller_button, "controller_button");

namespace {
void block_all(eng::World& world, bool blocked) {
  world.each<controller_button>([blocked](controller_button& b) { b.block_pressed = blocked; });
}
}  // namespace

void controller_button::on_create() {
  start_x_scale = image_xscale;
  mouse_down = false;
  block_pressed = false;
  state = 0;
}

void controller_button::press() {
  if (block_pressed) return;
  block_all(world(), true);
  // block_all has just blocked this button too; left so, it would ignore its own release.
  block_pressed = false;
  mouse_down = true;
  state = 1;
}

void controller_button::release() {
  if (block_pressed) return;
  block_all(world(), false);
  if (!mouse_down) return;
  mouse_down = false;
  state = 2;
  raise(15);
}

bool controller_button::pointer_over() const {
  int device = mt_devId_p >= 0 ? mt_devId_p : 0;
  return mt_hit(mdx(device), mdy(device));
}

void controller_button::on_step() {
  const double step = start_x_scale * btn_spd_size;
  // With the default sizes and a start scale of 1, the first step goes from 1 to 0.925, already
  // under 0.94, so the shrinking ends there.
  if (state == 1 && image_xscale > start_x_scale * btn_min_size) {
    image_xscale -= step;
  } else if (state == 2) {
    image_xscale += step;
    if (image_xscale >= start_x_scale) {
      image_xscale = start_x_scale;
      state = 0;
    }
  }
  image_yscale = image_xscale;
  if (!block_pressed && !pointer_over()) {
    block_all(world(), false);
    if (mouse_down) {
      mouse_down = false;
      state = 2;
    }
  }
}
