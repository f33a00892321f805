#pragma once
// A button that dips under the finger and springs back. Only one of its kind can be held at a time:
// pressing one blocks every other, and sliding off a held one lets it go without acting.
#include "core/touch.h"

class controller_button : public mtObj {
 public:
  double start_x_scale = 1;
  bool mouse_down = false;
  bool block_pressed = false;
  double btn_min_size = 0.94;
  double btn_spd_size = 0.075;
  int state = 0;  // 0 idle, 1 shrinking, 2 growing back

  void on_create() override;
  void on_step() override;
  // The press and release halves; kinds that guard their presses call these themselves.
  void press();
  void release();
  void on_tap_pressed() override { press(); }
  void on_tap_released() override { release(); }

 private:
  bool pointer_over() const;
};
