#pragma once
// The frog dance: three frogs to "sound_dance_frog"; the front one dances "action", the two rear ones
// "back" and join in view 13 s into the dance. The first dancer to finish ends the dance.
#include <vector>

#include "dances/anim_sync.h"
#include "dances/dance_life.h"

class dance_frog : public dance_entity {
 public:
  bool started = false;
  bool ended = false;
  SpentTime spent{"dance_frog", kDanceMarks};
  std::vector<eng::EntityId> dancers;

  void on_create() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_scene_end() override;
  // A dancer's animation ended: the dance is over, once.
  void dancer_done(eng::Entity& dancer);
};

class dance_frog1 : public dance_entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_animation_end(int track) override;
};
