#pragma once
// The monkey dance: the monkey idles through its spoken intro, then dances "action" to
// "snd_monkey_dance". Its spent time counts from the scene start, intro included.
#include "dances/anim_sync.h"
#include "dances/dance_life.h"

class dance_monkey : public dance_entity {
 public:
  bool ended = false;
  SpentTime spent = SpentTime("dance_monkey", kDanceMarks).first_named("dance_monkey_monkey");

  void on_create() override;
  void on_step() override;
  void on_scene_end() override;
  void dancer_done(eng::Entity& dancer);
};

class dance_monkey1 : public dance_entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_animation_end(int track) override;
};
