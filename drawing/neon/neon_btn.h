#pragma once
// The two entries of the drawing-games menu: btn_index 0 opens the neon board, 1 the sparkler board.
// Opening one marks it visited for the menu's badge.
#include "core/touch.h"

class neon_btn : public mtObj {
 public:
  int btn_index = 0;

  void on_tap_pressed() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_scene_end() override { destroy(); }
};

// Has the board been opened from the menu (draw_neon.ini, section visited)?
bool neon_visited(int btn_index);
