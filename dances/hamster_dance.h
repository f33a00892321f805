#pragma once
// The hamster dance: after its spoken intro the hamster dances to "snd_hamster.ogg", and 4 s in its
// echo joins behind it, three hamsters in one pose appearing 2.3 s apart.
#include "dances/anim_sync.h"
#include "dances/dance_life.h"

class dance_2;

class dance : public dance_entity {
 public:
  bool started = false;
  bool ended = false;
  SpentTime spent{"dance_humster", kDanceMarks};
  eng::EntityId echo;

  void on_create() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_animation_end(int track) override;
  void on_scene_end() override;
  void on_draw() override;

 private:
  void start_dancing();
};

class dance_2 : public dance_entity {
 public:
  int counter = 0;

  void on_create() override;
  void on_draw() override;
  void on_animation_end(int track) override;
};
