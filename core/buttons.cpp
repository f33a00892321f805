/*
 * Gives two kinds of button their press behaviour, plus a small swing for other code to use.
 * push_button acts on release: a press sets down, sliding off clears it, and a release while still
 * down starts timer 0, which raises event 0. animated_button shrinks and grows back first, then
 * raises event 15, which is passed on to its target.
 */
#include "core/buttons.h"

#include <cmath>
#include <numbers>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "engine/app/world.h"
#include "phone/helper.h"
#include "phone/panel_link.h"

void push_button::on_create() {
  down = 0;
  ang = 0;
  mt_global = true;
  image_xscale *= 0.8;
  image_xscale_ = image_xscale;
  image_yscale_ = image_yscale;
}

void push_button::on_tap_pressed() {
  remove_help(world());
  if (right_panel_dragged()) return;
  down = 1;
  snd("snd_click");
  if (!keeps_scale && image_xscale_ >= 0.7) {
    image_xscale_ -= 0.05;
    image_yscale_ -= 0.05;
  }
}

// Undoes one press step. Sliding off and releasing both clear down before or with this call, so a
// press grows back once.
void push_button::grow_back() {
  if (!keeps_scale && image_xscale_ <= 1) {
    image_xscale_ += 0.05;
    image_yscale_ += 0.05;
  }
}

void push_button::on_step() {
  if (!down) return;
  double x0 = mdx(0), y0 = mdy(0);
  bool over_one = false;
  // Any button of the same kind under the finger counts, so sliding onto a neighbour keeps this
  // one down.
  for (auto* e : world().by_kind(kind())) {
    auto* b = dynamic_cast<mtObj*>(e);
    if (b && b->mt_hit(x0, y0)) over_one = true;
  }
  if (!over_one) {
    down = 0;
    grow_back();
  }
}

void push_button::on_tap_released() {
  remove_help(world());
  if (!down) return;
  down = 0;
  set_timer(0, 3);
  grow_back();
}

void push_button::on_release_anywhere() {
  image_xscale = 0.8;
  image_yscale = 1;
}

void push_button::on_timer(int n) {
  if (n == 0) raise(0);
}

void animated_button::on_tap_pressed() {
  if (!touchable()) return;
  snd("snd_click");
  if (timeout > 0) time = 0;
  // A press during the animation must not store the half-shrunk scale as the rest scale.
  if (down) return;
  rest_scale_ = image_xscale;
  auto size = art_size(*this);
  // The mean drawn side shrinks by 8 units over three steps: a 100 by 100 picture at scale 1 goes
  // to 0.92. Art without a size gives 0 and takes the 0.9 branch.
  double m = (std::fabs(size.w * image_xscale) + std::fabs(size.h * image_yscale)) / 2;
  pressed_scale_ = m > 8 ? (m - 8) / m * rest_scale_ : rest_scale_ * 0.9;
  step_ = -(rest_scale_ - pressed_scale_) / 3;
  down = true;
  popDown = true;
}

void animated_button::on_step() {
  if (down) {
    // Three added thirds may miss the goal by a rounding error, which kEps absorbs.
    constexpr double kEps = 1e-9;
    double ysign = image_yscale < 0 ? -1 : 1;
    image_xscale += step_;
    bool shrinking = step_ < 0;
    if (shrinking && std::fabs(image_xscale) <= std::fabs(pressed_scale_) + kEps) {
      step_ = -step_;
    } else if (!shrinking && std::fabs(image_xscale) >= std::fabs(rest_scale_) - kEps) {
      image_xscale = rest_scale_;
      step_ = -step_;
      down = false;
      if (timeout == 0) raise(15);
    }
    image_yscale = ysign * std::fabs(image_xscale);
  }
  if (timeout > 0 && popDown) {
    // With a timeout the event comes from holding: a release clears popDown and stops the count,
    // and the equality fires only once.
    if (++time == timeout) raise(15);
  }
}

void animated_button::on_release_anywhere() {
  popDown = false;
}

void animated_button::on_user_event(int n) {
  if (n != 15 || !target) return;
  // Looked up by id each time, since the target may be gone by now.
  if (auto* t = world().find_entity(target)) {
    if (callback_kind == 0) t->raise(callback_number);
  }
}

double wobble(double step_degrees) {
  return 6 * std::sin(step_degrees * std::numbers::pi / 180);
}

double wobble_step(double& step_degrees) {
  // The angle moves before it is used, so starting from 0 the first result is about 1.04; 36 calls
  // make a full swing between -6 and 6.
  step_degrees += 10;
  if (step_degrees >= 1000000) step_degrees = 0;
  return wobble(step_degrees);
}
