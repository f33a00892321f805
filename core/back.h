#pragma once
// Navigation back to the phone: the on-screen back button of the games and other scenes, the language
// screen's back button (which also answers the device's back key), and the power-saving watch.
#include "core/buttons.h"
#include "core/touch.h"

class back : public mtObj {
 public:
  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_tap_released() override;
  void on_timer(int n) override;
};

class button_back : public animated_button {
 public:
  void on_create() override;
  void on_tap_pressed() override;
  void on_step() override;
  void on_user_event(int n) override;

 private:
  void leave();
};

// Lets the device sleep after two minutes without a touch.
class power_save : public mtObj {
 public:
  long step = 0;
  void on_create() override;
  void on_step() override;
  void on_press_anywhere() override { raise(0); }
  void on_release_anywhere() override { raise(0); }
  void on_user_event(int n) override;
  void on_scene_start() override;
};

// No language chosen yet and the language buttons are showing: the back buttons must not leave.
bool language_choice_pending();
// The language controller is downloading: cancel it and let the controller tidy up. True when it was.
bool cancel_language_download();
