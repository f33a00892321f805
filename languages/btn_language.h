#pragma once
// One flag on the language screen: taps take an installed language, fetch a missing one, or, offline,
// say that there is no connection.
#include <string>

#include "languages/controller_button.h"

class btn_language : public controller_button {
 public:
  std::string language = "xx";
  bool ready_to_use = false;
  bool blink_set = false;
  double blink_alfa = 1;
  double blink_speed = 0.07;
  int blink_state = 1;  // 0 rising, 1 falling

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_user_event(int n) override;
  void on_draw() override;
};
