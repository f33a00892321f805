#pragma once
// The two button behaviours most tappable things share.
#include "core/touch.h"

// Shrinks a little under the finger, clicks, and acts (user event 0) three frames after a lift over it.
// A finger that slides off before lifting cancels the press.
class push_button : public mtObj {
 public:
  int down = 0;
  double ang = 0;
  // The base scale deriving kinds copy into their drawn scale every frame.
  double image_xscale_ = 1, image_yscale_ = 1;
  // The mode wheel clicks but does not shrink.
  bool keeps_scale = false;

  void on_create() override;
  void on_tap_pressed() override;
  void on_step() override;
  void on_tap_released() override;
  void on_release_anywhere() override;
  void on_timer(int n) override;

 private:
  void grow_back();
};

// Pops down and back up in six frames, then acts (user event 15); with `timeout` > 0 it acts after the
// finger has held it that many frames instead.
class animated_button : public mtObj {
 public:
  bool down = false;
  bool popDown = false;
  int timeout = 0;
  int time = 0;
  // What the action raises: user event `callback_number` of the target entity, when one is set.
  eng::EntityId target;
  int callback_kind = 0;
  int callback_number = 0;

  void on_tap_pressed() override;
  void on_step() override;
  void on_release_anywhere() override;
  void on_user_event(int n) override;

  bool touchable() const { return visible && image_alpha >= 1; }

 private:
  double rest_scale_ = 1, pressed_scale_ = 1, step_ = 0;
};

// The gentle rocking of the phone's keys, call buttons and handsets: 6 degrees either way over a
// 36-frame period, for a phase `step` in degrees.
double wobble(double step_degrees);
// Moves the phase on by one frame (10 degrees) and gives the angle there.
double wobble_step(double& step_degrees);
