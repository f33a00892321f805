/*
 * Fills the table of particle types for popping bubbles and fireworks, and gives access to the one
 * shared copy of it. make_popit_fx only builds and returns a table; popit_fx hands out the static
 * one, whose pointers are null until a built table is stored there. Types are held by shared
 * pointers, so a trail keeps its sparkle alive by itself. popit_burst_system reads the host's id
 * from the same shared table.
 */
#include "games/pop_it/popit_fx.h"

#include "engine/app/particle_art.h"
#include "engine/app/world.h"

namespace {
using eng::fx::ParticleType;
using eng::fx::Shape;
using eng::gfx::Color;

constexpr Color kYellow{255, 255, 0}, kOrange{255, 160, 64}, kRed{255, 0, 0}, kCyan{0, 255, 255};

// The four star colours differ only in their middle and last colour stops. Each starts white, and
// with alphas 1, 1, 0 it stays opaque up to the middle stop and fades after it.
std::shared_ptr<ParticleType> star(Color mid, Color end) {
  auto t = std::make_shared<ParticleType>();
  t->shape = Shape::flare;
  t->size_min = 0.1f;
  t->size_max = 0.15f;
  t->size_wiggle = 0.005f;
  t->orientation_max = 360;
  t->orientation_increment = 1;
  t->colour_count = 3;
  t->colours[0] = eng::gfx::kWhite;
  t->colours[1] = mid;
  t->colours[2] = end;
  t->alpha_count = 3;
  t->alphas[0] = 1;
  t->alphas[1] = 1;
  t->alphas[2] = 0;
  t->additive = true;
  t->life_min = 60;
  t->life_max = 70;
  t->speed_min = 1;
  t->speed_max = 3;
  t->speed_increment = -0.03f;
  t->direction_max = 360;
  t->gravity = 0.01f;
  return t;
}

// Sparks thrown into the sector from dir_min to dir_max, in degrees; each leaves one sparkle where
// it dies, so sparkle has to exist before this is called.
std::shared_ptr<ParticleType> trail(float dir_min, float dir_max,
                                    const std::shared_ptr<ParticleType>& sparkle) {
  auto t = std::make_shared<ParticleType>();
  t->shape = Shape::spark;
  t->size_min = 0.25f;
  t->size_max = 0.4f;
  t->size_increment = -0.01f;
  t->size_wiggle = 0.5f;
  t->orientation_max = 360;
  t->colour_count = 3;
  t->colours[0] = kYellow;
  t->colours[1] = Color{255, 255, 128};
  t->colours[2] = eng::gfx::kWhite;
  t->alpha_count = 3;
  t->alphas[2] = 0;
  t->life_min = 20;
  t->life_max = 60;
  t->speed_min = 5;
  t->speed_max = 15;
  t->speed_increment = -0.15f;
  t->direction_min = dir_min;
  t->direction_max = dir_max;
  t->death_type = sparkle;
  t->death_count = 1;
  return t;
}
}  // namespace

PopitFx make_popit_fx() {
  PopitFx fx;
  auto burst = std::make_shared<ParticleType>();
  burst->shape = Shape::ring;
  burst->size_min = burst->size_max = 0.3f;
  burst->orientation_relative = true;
  burst->life_min = burst->life_max = 15;
  burst->speed_min = burst->speed_max = 5;
  burst->direction_max = 359;
  burst->gravity = 0.5f;
  fx.bubble_burst = burst;

  auto spark = std::make_shared<ParticleType>();
  spark->shape = Shape::flare;
  spark->size_min = spark->size_max = 0.1f;
  spark->colour_count = 2;
  // Stop 0 is not set here and keeps the default of ParticleType; the same goes for the flare, the
  // explosion and the streak.
  spark->colours[1] = kCyan;
  spark->additive = true;
  spark->life_min = 50;
  spark->life_max = 60;
  spark->speed_min = 1;
  spark->speed_max = 3;
  spark->direction_max = 359;
  spark->direction_increment = 12;
  fx.spark = spark;

  auto sparkle = std::make_shared<ParticleType>();
  sparkle->shape = Shape::flare;
  sparkle->size_min = sparkle->size_max = 0.1f;
  sparkle->alpha_count = 3;
  // Clear at both ends, so a sparkle fades in as well as out; the middle stop keeps its default.
  sparkle->alphas[0] = 0;
  sparkle->alphas[2] = 0;
  sparkle->life_min = 10;
  sparkle->life_max = 15;
  sparkle->speed_min = 1;
  sparkle->speed_max = 2;
  sparkle->direction_max = 360;
  fx.sparkle = sparkle;
  // With 0 to the right and angles counter-clockwise, 195 to 246 points left and downwards, and
  // 330 to 360 right and slightly downwards.
  fx.trail_left = trail(195, 246, sparkle);
  fx.trail_right = trail(330, 360, sparkle);

  auto flare = std::make_shared<ParticleType>();
  flare->shape = Shape::flare;
  flare->size_min = 0.5f;
  flare->size_max = 1;
  flare->size_wiggle = -0.1f;
  flare->orientation_max = 360;
  flare->colour_count = 2;
  flare->colours[1] = kYellow;
  flare->colour_mix = true;
  flare->alpha_count = 2;
  flare->alphas[1] = 0;
  flare->additive = true;
  flare->life_min = 2;
  flare->life_max = 4;
  fx.flare = flare;

  auto explosion = std::make_shared<ParticleType>();
  explosion->shape = Shape::pixel;
  explosion->size_min = 1;
  explosion->size_max = 2;
  explosion->size_increment = -0.005f;
  explosion->orientation_max = 360;
  explosion->colour_count = 2;
  explosion->colours[1] = kOrange;
  explosion->alpha_count = 2;
  explosion->alphas[1] = 0;
  explosion->additive = true;
  explosion->life_min = 5;
  explosion->life_max = 25;
  explosion->speed_min = 2;
  explosion->speed_max = 3;
  explosion->direction_max = 360;
  fx.explosion = explosion;

  fx.red_star = star(kRed, Color{128, 0, 128});
  fx.blue_star = star(kCyan, Color{0, 128, 128});
  fx.green_star = star(Color{0, 255, 0}, Color{0, 128, 0});
  fx.yellow_star = star(kYellow, kOrange);

  auto streak = std::make_shared<ParticleType>();
  streak->shape = Shape::line;
  streak->size_min = 0.1f;
  streak->size_max = 0.2f;
  streak->size_wiggle = 0.005f;
  streak->orientation_relative = true;
  streak->colour_count = 3;
  streak->colours[1] = kOrange;
  streak->colours[2] = kRed;
  streak->alpha_count = 3;
  streak->alphas[1] = 0.75f;
  streak->alphas[2] = 0;
  streak->additive = true;
  streak->life_min = 60;
  streak->life_max = 70;
  streak->speed_min = 1;
  streak->speed_max = 2;
  streak->direction_max = 360;
  streak->gravity = 0.01f;
  fx.streak = streak;
  return fx;
}

// Built empty at the first call and kept until the program ends. The reference lets a caller
// replace the whole table for everyone who asks later.
PopitFx& popit_fx() {
  static PopitFx fx;
  return fx;
}

eng::fx::ParticleSystem* popit_burst_system(eng::World& world) {
  return eng::find_particles(world, popit_fx().burst_system);
}
