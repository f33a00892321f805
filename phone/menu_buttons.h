#pragma once
// The games button of the bottom row and the dance button of the keypad's fourth row. Their menus
// open in a room of their own; until it is there a press clicks, shrinks and notes itself in the log.
#include "core/buttons.h"

class btn_ham : public push_button {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_step() override;
  void on_user_event(int n) override;
};

class btn_dance : public push_button {
 public:
  void on_create() override;
  void on_step() override;
  void on_user_event(int n) override;
};
