#pragma once
// The call button: calls the animal whose number the dialer shows, or opens the phone book.
#include "core/buttons.h"

class btn_call : public push_button {
 public:
  double step = 0;

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_release_anywhere() override {}
  void on_user_event(int n) override;
};
