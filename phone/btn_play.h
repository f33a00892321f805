#pragma once
// The song button: plays and stops the phone's songs and, while one plays, guides the child through
// an animal's number one key at a time.
#include <vector>

#include "core/touch.h"

class btn_play : public mtObj {
 public:
  double step = 0;
  int start = 0;  // frames during which a new pick of the guided animal is skipped
  std::vector<int> arr_snd_idx;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  void on_user_event(int n) override;
  void on_scene_end() override;
};
