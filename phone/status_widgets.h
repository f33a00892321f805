#pragma once
// The toy phone's status bar: signal bars with the time (kind "signal"), the battery with its charging show,
// and the clock's tap area that plays a cuckoo (kind "clock"). All three share one placement; the C++ names
// step round the C library's signal() and clock().

#include <string>

#include "core/touch.h"

class top_items_ctrl : public mtObj {
 public:
  void on_scene_start() override;
};

class signal_bars : public top_items_ctrl {
 public:
  bool blinked = true;
  int blink = 0;
  double cv = 0;
  double zoom = 1.15;
  int blink_cnt = 3;
  double time_x = 52;

  void on_create() override;
  void on_scene_start() override;
  void on_timer(int n) override;
  void on_draw() override;
};

class bat : public top_items_ctrl {
 public:
  int step = 0;
  std::string start_scene;

  void on_create() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  void on_step() override;
  void on_scene_end() override;
  void on_draw() override;
};

class clock_area : public top_items_ctrl {
 public:
  void on_create() override;
  void on_tap_pressed() override;
  void on_draw() override {}
};

// "09:05": hour and minute with leading zeros.
std::string clock_text(int hour, int minute);
