#pragma once
// A message from an animal: the envelope spins in bearing the sender's face, a voice says a message
// has come, and a tap opens it so that the postcard rises out and takes over.
#include "core/touch.h"
#include "games/postcards/postcard_art.h"

void go_sms();

class sms : public mtObj {
 public:
  int stage = 0;    // 0 growing, 1 closed and ready, 3 opening
  double pos = -1;  // the postcard's rise, 0..1 once opened
  bool play_anim = false;
  bool check_one_tap = true;

  void on_create() override;
  void on_scene_start() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  void on_draw() override;

 private:
  eng::Art closed_, open_, front_;
  PostcardArt card_;
};
