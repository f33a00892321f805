#pragma once
// The gym game: a sporty hamster, and a rack that rides in with three pieces of equipment from a bag
// of sixteen. A tapped piece is named and flies to the hamster, which exercises with it; then the rack
// leaves and comes back with three new pieces. A hint shows over a piece when the child waits.
#include <string>
#include <vector>

#include "audio/playback.h"
#include "core/touch.h"
#include "engine/fx/path.h"

class hamster_gym_ctrl : public eng::Entity {
 public:
  static constexpr int items_cnt = 16, create_cnt = 3;
  std::vector<int> items_id;  // the bag of ids not yet offered
  bool is_block_touch = false;
  bool drag_item = false;
  bool repeat_snd = false;  // the next task phrase is a repeat
  int repeat_snd_id = 1;
  int items_done_cnt = 0;
  std::string task_phrase;  // worked out at every prompt; the game does not speak it

  void on_create() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_draw() override;

  // A piece was tapped: nothing else reacts until the exercise is over.
  void piece_taken();
  // The exercise is over: a new rack, and the prompt in 7 s.
  void exercise_done();

 private:
  eng::Art bg_;
  Playback music_;
  double back_y_ = 952;
};

// Slides along straight paths at 9 px a frame (the speed 30 at 30 %).
class gym_mover : public mtObj {
 public:
  void set_path(double x1, double y1, double x2, double y2, double speed = 30);
  bool moving() const { return path_.active(); }
  void on_step() override;
  virtual void on_path_end() {}
  bool mt_hit(double, double) const override { return false; }

 private:
  eng::fx::StraightPath path_;
};

class hamster_gym_rack : public gym_mover {
 public:
  void on_create() override;
};

class gym_item : public gym_mover {
 public:
  int act_idx = 0;
  int slot = 0;
  bool tap = false;
  bool tap_time = true;  // not yet tappable
  int followed = -1;     // the touch device this piece follows

  void set_item(int id, int rack_slot);
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_path_end() override;
};

class hamster_gym : public eng::Entity {
 public:
  int next_idle = 0;
  void on_create() override;
  void on_animation_end(int track) override;
  void exercise(int id);

 private:
  void play_idle(int n);
  std::string anim_;
};

// Three pieces stand on the rack and a press on one would be taken.
bool gym_pieces_ready();

class ham_gym_help : public eng::Entity {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
};
