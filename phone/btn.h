#pragma once
// A keypad key: its art and sound follow the sound mode; it types its digit into the dialer, and while
// a song plays it wobbles when it is the next digit of the guided animal's number.
#include <string>

#include "core/global.h"
#include "core/touch.h"

class btn : public mtObj {
 public:
  int numb = 0;  // index 0..9
  bool init = false;
  double fxscale = 1;
  double step = 0;
  int ang = 0;  // shake frames left
  std::string sn;
  CurMusic sn_prev;  // cur_music right after this key last started its word
  eng::Art spr_instrument, spr_off_button;
  bool is_quartet_btn_active = false;

  int digit() const;
  // The art of the current mode (algorithm of the sound table); `fresh` drops the current image first,
  // and the picture of the mode before, which the turned wheel will not show again soon, is freed.
  void load_art(bool fresh = false);

  void on_create() override;
  void on_scene_start() override;
  void on_step() override;
  void on_draw() override;
  void on_tap_pressed() override;
  // 0: the press action; 1, 2, 3: the notes, animal and word sound steps.
  void on_user_event(int n) override;

 private:
  void press_action();
  void guided_press();
  void word_step();
  double wobble_angle_ = 0;
  std::string art_name_;  // the run-time picture this key shows
};

// The key typing `digit`, if it exists.
btn* key_with_digit(int digit);
