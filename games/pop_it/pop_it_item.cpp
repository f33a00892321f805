#include "games/pop_it/pop_it_item.h"

#include "engine/app/kinds.h"

DINDOLO_KIND(pop_it_item, "pop_it_item");

void pop_it_item::on_create() {
  image_xscale = image_yscale = 0.8;
}

void pop_it_item::on_step() {
  // Below zero it stays hidden until the board is reset.
  if (begin_anim) image_alpha -= 0.1;
}

void pop_it_item::re_clean() {
  begin_anim = false;
  pop = false;
  color_pop = new_color_pop;
  image_alpha = 1;
}
