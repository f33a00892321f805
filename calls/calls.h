#pragma once
// Calls both ways. go_call rings the child from a random animal; scene "incoming" (the handset `pick`
// and the portrait `photo_call`) and scene "call" (the hang-up button alone) expect call_id to be set.
#include "core/touch.h"
#include "engine/audio/audio.h"

void go_call();

// The portrait of the calling animal; a tap on it answers.
class photo_call : public mtObj {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_tap_pressed() override;
  void on_draw() override;
};

// The handset between its answer mark (left) and its decline mark (right).
class pick : public mtObj {
 public:
  double shift = 0;
  double dx = 0;
  int down = 0;
  double sx = 0;
  double step = 0;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_tap_pressed() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;

  void answer();
  void decline();

 private:
  static constexpr int kBeepTimer = 4, kLeaveTimer = 5;
  void evaluate_release();
  void leave_after_click();
  eng::audio::Sound greeting_;
  bool leaving_ = false;  // declined or unanswered: only the click is left before the phone comes back
};

// The hang-up button and the talk: calling tone (outgoing), pick-up click, five animal sounds,
// hang-up tone, back to the phone.
class btn_hang : public mtObj {
 public:
  double step = 0;
  long step2 = 0;
  int scnt = 0;
  int down = 0;

  void on_create() override;
  void on_destroy() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  void on_tap_released() override;
  void on_scene_end() override;

  void hang_up();
};

// Frames for a sound's length in seconds: rounded up, as every timer is.
int sound_frames(double seconds);
