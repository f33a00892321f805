#pragma once
// The games button of the bottom row and the dance button of the keypad's fourth row: each opens its
// menu over the phone screen (phone/game_menus.h).
#include "core/buttons.h"

class btn_ham : public push_button {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_step() override;
  void on_user_event(int n) override;
  void on_draw() override;
};

// Acts on the press itself, not on the lift: the menu opens under the finger.
class btn_dance : public mtObj {
 public:
  void on_create() override;
  void on_tap_pressed() override;
  void on_user_event(int n) override;
};
