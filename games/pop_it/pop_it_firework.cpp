/*
 * Flies two kinds of firework. A moving one follows the curve to its offset from the scene's
 * centre and launches a ring there; each head of the ring goes straight out, trailing sparks,
 * until its lifetime ends and its on_destroy sets off the burst. The bursts and the moving
 * firework's trail go into one shared system that does not depend on any head, while each head
 * owns and destroys its spark system.
 */
#include "games/pop_it/pop_it_firework.h"

#include <cmath>
#include <numbers>

#include "core/art.h"
#include "core/rand.h"
#include "engine/app/kinds.h"
#include "engine/app/particle_art.h"
#include "engine/app/world.h"
#include "games/pop_it/popit_fx.h"

DINDOLO_KIND(pop_it_firework, "pop_it_firework");
DINDOLO_KIND(pop_it_move_firework, "pop_it_move_firework");

namespace {
// Curve asset 0: the moving firework's horizontal and vertical progress, easing out.
const eng::fx::Curve* firework_curve() {
  // Parsed once and kept for the whole run, so the pointer taken from it stays valid in the
  // AnimationCurve that stores it.
  static const auto library = [] {
    std::string error;
    auto lib = eng::fx::CurveLibrary::parse(
        R"({"curves": [{"name": "firework_move", "channels": [
              {"name": "x", "interpolation": "smooth", "points": [[0, 0], [0.6, 0.85], [1, 1]]},
              {"name": "y", "interpolation": "smooth", "points": [[0, 0], [0.4, 0.7], [1, 1]]}]}]})",
        &error);
    return lib ? *lib : eng::fx::CurveLibrary{};
  }();
  return library.get(0);
}
}  // namespace

void launch_firework_ring(eng::World& world, double x, double y) {
  for (int k = 0; k < 10; ++k) {
    auto& f = world.create<pop_it_firework>(x, y, popit_depth::heads);
    f.dir = 36.0 * k;
    f.lifetime = 20 + game::irandom(0, 10);
  }
}

void pop_it_firework::on_create() {
  // 3 to 7 px a frame. With a lifetime of 20 to 30 frames, and one more step before the age test
  // in on_step passes, a ring's head travels 63 to 217 px.
  s_speed = 2 + game::irandom(1, 5);
  image = builtin_sprite("spr_spark");
  image_blend = 0x00FFFF;  // yellow: red and green full
  sparks_ = eng::create_particles(world(), popit_depth::sparks).id();
}

void pop_it_firework::on_step() {
  if (auto* sparks = eng::find_particles(world(), sparks_))
    sparks->create(popit_fx().spark, static_cast<float>(x), static_cast<float>(y), 2);
  const double rad = dir * std::numbers::pi / 180;
  x += s_speed * std::cos(rad);
  // Screen y grows downwards, so subtracting makes 90 degrees point up.
  y -= s_speed * std::sin(rad);
  if (++age > lifetime) destroy();
}

void pop_it_firework::on_draw() {
  draw_self();
}

void pop_it_firework::on_destroy() {
  if (auto* burst = popit_burst_system(world())) {
    const PopitFx& fx = popit_fx();
    const float fx_x = static_cast<float>(x), fx_y = static_cast<float>(y);
    burst->create(fx.explosion, fx_x, fx_y, 20);
    burst->create(fx.flare, fx_x, fx_y, 5);
    burst->create(fx.streak, fx_x, fx_y, 20);
    const PopitFx::Type stars[] = {fx.red_star, fx.blue_star, fx.green_star, fx.yellow_star, fx.streak};
    burst->create(stars[game::irandom(0, 4)], fx_x, fx_y, 100);
  }
  eng::destroy_particles(world(), sparks_);
}

void pop_it_move_firework::on_create() {
  // The speed 1 is a filler: start_move_by_curve_custom replaces it on the first step.
  curve_ = AnimationCurve(firework_curve(), 1);
}

void pop_it_move_firework::on_step() {
  // The first frame: the placer has set its fields by now, so the target is known.
  if (!waited_) {
    waited_ = true;
    move_ = start_move_by_curve_custom(*this, curve_, 5, world().scene_width() / 2.0 + offset_center_x,
                                       world().scene_height() / 2.0 + offset_center_y);
    return;
  }
  // Tested before move_by_curve, which would place the firework and then rewind the curve, sending
  // it on the same trip again.
  if (curve_.curv_pos >= 1) {
    launch_firework_ring(world(), x, y);
    destroy();
    return;
  }
  move_by_curve(*this, curve_, move_, 0, 1);
  if (auto* burst = popit_burst_system(world()))
    burst->create(is_left ? popit_fx().trail_left : popit_fx().trail_right, static_cast<float>(x),
                  static_cast<float>(y), 3);
}
