#pragma once
// The runner game: a hamster on a stage performs a short sketch at every touch, ten tap sketches in
// random order without repeats, with cinema bars while one plays. Left alone, it points a hand at
// itself after five idle seconds and performs one of four sketches of its own after seven.
#include <string>

#include "core/array1.h"
#include "core/touch.h"

// The runner's hamster stands in its idle loop.
bool runner_idle();

class ham_run_ctrl : public eng::Entity {
 public:
  void on_create() override;
  void on_scene_end() override;
};

// The stage: the sky, hills and floor reaching every edge of the window, with the sun and clouds in front.
class hamster_runner_bg : public eng::Entity {
 public:
  void on_create() override;
  void on_draw() override;

 private:
  eng::Art backdrop_;
};

class hamster_runner : public mtObj {
 public:
  int time_set_rnd_anim = 0;
  int time_help = 0;
  double duration_anim = 0;  // seconds
  int timer = 0;             // frames since the animation's frame 1
  std::string prev_anim_str;
  std::string next_anim_set_name;
  bool cinema_mode_on = false;
  double cinema_mode_h = 0;
  double cinema_mode_max_h = 90;
  Array1<double> tap_bag = Array1<double>::copy_of({}), auto_bag = Array1<double>::copy_of({});

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_press_anywhere() override;
  void on_animation_end(int track) override;
  bool mt_hit(double, double) const override { return false; }

  const std::string& current() const { return anim_; }

 private:
  void start(const std::string& name, bool loop = false);
  void dismiss_hint();
  void show_hint();
  void automatic_sketch();

  std::string anim_;
  bool fresh_ = false;    // the animation has just started or looped: its frame 1 is next
  bool started_ = false;  // the first animation has reached its frame 1
  long bars_frame_ = -1;
};
