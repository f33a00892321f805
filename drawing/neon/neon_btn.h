#pragma once
// The two entries of the drawing-games menu: index 0 opens neon drawing, index 1 sparkler drawing.
// A press clicks, hushes the menu's voices and opens the board five frames later.
#include "core/touch.h"

class neon_btn : public mtObj {
 public:
  int index = 0;

  void on_tap_pressed() override;
  void on_user_event(int n) override;
  void on_timer(int n) override;
  void on_scene_end() override;

  const char* scene() const;
};
