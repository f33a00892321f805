/*
 * Shows a pointing hand that taps towards a spot, fades in and out, and destroys itself when timer
 * 0 fires. The spot is stored on creation, and each step works out the position from it and from
 * the age.
 */
#include "drawing/colouring/help_hand.h"

#include <cmath>
#include <numbers>

#include "core/art.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(help_hand1, "help_hand1");

namespace {
constexpr double kDepth = -2000;
constexpr double kNearBottom = 120;
}  // namespace

help_hand1& help_hand1::show(eng::World& world, double x, double y) {
  auto& hand = world.create<help_hand1>(x, y, kDepth);
  return hand;
}

help_hand1& help_hand1::show(eng::World& world, double x, double y, double angle) {
  auto& hand = show(world, x, y);
  // Set after creation, so the caller's angle replaces the one on_create may have chosen.
  hand.image_angle = angle;
  return hand;
}

void help_hand1::on_create() {
  image = load_sprite("spr_help_hand", "asets/live_coloring/interface/spr_help_hand.png", false, 1, 48, 12);
  image_speed = 0;
  // on_step overwrites x and y, so the point shown is kept apart.
  tip_x_ = x;
  tip_y_ = y;
  const double view_bottom = global.view_height + global.view_delta_h;
  // With the view's bottom at 800, a point at 700 lies below 680 and turns the hand sideways.
  if (global.view_height > 0 && y > view_bottom - kNearBottom) image_angle = 90;
  set_timer(0, kLifeFrames);
}

void help_hand1::on_step() {
  // The finger taps twice a second towards the point it shows, along the way it points.
  ++age_;
  // Reach swings between 12 and 0 over 30 steps: 0 at age 15, 12 again at age 30. At angle 0 it
  // moves the hand down from the point, at 90 to the right.
  const double reach = 12 * (1 + std::cos(age_ * 2 * std::numbers::pi / 30)) / 2;
  const double a = image_angle * std::numbers::pi / 180;
  x = tip_x_ + reach * std::sin(a);
  y = tip_y_ + reach * std::cos(a);
}

void help_hand1::on_timer(int n) {
  if (n == 0) destroy();
}

void help_hand1::on_draw() {
  // Eight steps of fading at each end: alpha is 0.5 at age 4.
  image_alpha = std::min(1.0, age_ / 8.0) * std::min(1.0, (kLifeFrames - age_) / 8.0);
  draw_self();
}
