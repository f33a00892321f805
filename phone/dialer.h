#pragma once
// The dialer display: the digits typed (at most six), the face of the animal whose number they form,
// the fade after a pause, the idle timer that brings calls and messages, and delivered reminders.
#include <string>

#include "core/touch.h"

class dialer : public mtObj {
 public:
  std::string str, pre_str;
  double al = -1;  // -1 fully shown; 1 down to 0 while fading
  int img = -1;    // animal id shown, or -1
  int push_to = 30;
  bool block_step = false;

  void on_create() override;
  void on_app_start() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_press_anywhere() override;
  void on_async(const eng::AsyncEvent& ev) override;
  // It only listens to presses anywhere; taps go to what lies under it.
  bool mt_hit(double, double) const override { return false; }

 private:
  void fade_out();
  void idle_call();
};

// Idle-timer lengths: the first run of an installation is quicker to ring.
double idle_first_seconds();
double idle_touch_seconds();
