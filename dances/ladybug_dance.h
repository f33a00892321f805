#pragma once
// The ladybug dance: an idle ladybug through the spoken intro, a big one flying in 99 frames before the
// intro ends, then three ladybugs dancing "action_2", with the music 21 frames behind them.
#include "dances/anim_sync.h"
#include "dances/dance_life.h"

class dance_bag : public dance_entity {
 public:
  bool ended = false;
  bool flown_in = false;
  double countdown = 0;
  int misses = 0;
  eng::EntityId idle_dancer;
  SpentTime spent{"dance_bug", {10, 20, 30, 40, 50, 90, 120, 180}};

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void dancer_done(eng::Entity& dancer, const std::string& animation);

 private:
  int intro_ = 1;
  bool skeleton_ready();
  void start_dancers();
};

class dance_bag1 : public dance_entity {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
};
