#include "games/help_hand/help_hand.h"

#include "core/art.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(help_hand, "help_hand");

void help_hand::on_create() {
  image = builtin_sprite("spr_help_hand");
  image_index = 0;
  image_speed = 0.5;  // 24 frames of art over 48 frames: two taps in 0.8 s
  // Whoever places the hand may mirror it afterwards; the size stays at 0.9 of the art.
  image_xscale = 0.9;
  image_yscale = 0.9;
}

void help_hand::on_animation_end(int) {
  destroy();
}
