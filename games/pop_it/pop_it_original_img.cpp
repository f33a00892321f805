/*
 * Runs the reward as a small state machine stepped once a frame: fade in, reset the bubbles, hold,
 * fade out. create_for sets the picture before start, because start picks the drawing from it. The
 * controller is looked up afresh where it is needed and may be absent. At the end the object
 * destroys itself and asks the controller to preload a drawing.
 */
#include "games/pop_it/pop_it_original_img.h"

#include <array>
#include <utility>

#include "core/art.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "games/pop_it/pop_it_ctrl.h"
#include "games/pop_it/pop_it_firework.h"
#include "games/pop_it/pop_it_item.h"
#include "games/pop_it/popit_fx.h"

DINDOLO_KIND(pop_it_original_img, "pop_it_original_img");

pop_it_original_img& pop_it_original_img::create_for(eng::World& world, int picture, double x, double y) {
  auto& img = world.create<pop_it_original_img>(x, y, popit_depth::reward);
  img.picture = picture;
  img.start();
  return img;
}

eng::Art load_popit_drawing(int picture) {
  const std::string id = std::to_string(picture);
  return load_sprite("spr_original_popit_" + id, "asets/pop_it/original_picture/popit_" + id + ".png");
}

void pop_it_original_img::start() {
  image = load_popit_drawing(picture);
  image_alpha = 0;
  state = State::show;
  if (auto* ctrl = world().first<pop_it_ctrl>()) ctrl->clear_bursts();
}

void pop_it_original_img::launch_salvo() {
  static constexpr std::array<std::pair<double, double>, 6> kRings{
      {{-180.5, -179}, {-215.5, -75}, {-29.5, -173}, {180.5, 179}, {215.5, 75}, {29.5, 173}}};
  const double cx = world().scene_width() / 2.0, cy = world().scene_height() / 2.0;
  for (auto [dx, dy] : kRings) launch_firework_ring(world(), cx + dx, cy + dy);
}

void pop_it_original_img::on_step() {
  switch (state) {
    case State::show:
      // start leaves the alpha at exactly 0 and the next line raises it, so this holds on the
      // first step only and the salvo goes up once.
      if (image_alpha == 0) launch_salvo();
      image_alpha += alpha_step;
      // Fifty steps of 0.02 land a hair below 1 in floating point.
      if (image_alpha >= 1 - 1e-9) {
        image_alpha = 1;
        state = State::create_setting_for_new_popoit;
      }
      break;
    case State::create_setting_for_new_popoit:
      world().each<pop_it_item>([](pop_it_item& b) { b.re_clean(); });
      state = State::delay;
      break;
    case State::delay:
      // The old value is tested, then lowered: a hold of 2 waits through 2, 1 and 0 and leaves on
      // the fourth step, at -1.
      if (hold-- < 0) state = State::hidden;
      break;
    case State::hidden:
      image_alpha -= alpha_step;
      if (image_alpha <= 1e-9) {
        destroy();
        if (auto* ctrl = world().first<pop_it_ctrl>()) ctrl->preload_drawing();
      }
      break;
  }
}

void pop_it_original_img::on_draw() {
  if (image_alpha > 0) draw_self();
}
