#pragma once
// The three animals that dance by themselves, each its own skeleton from the art tree: the raccoon
// (after its spoken intro), the cat and the pigeons (at once). They send no completion report.
#include <string>

#include "dances/anim_sync.h"
#include "dances/dance_life.h"

// What the three share: a skeleton of their own, music from the sound folders, and the way home.
class solo_dance : public dance_entity {
 public:
  bool ended = false;

  void on_step() override;
  void on_scene_end() override;

 protected:
  // Loads the dancer; a missing skeleton or dance animation sends the child home soon after.
  void take_skeleton(const std::string& name, const std::string& path, const std::string& dance);
  // Starts the music and the synchronisation against it.
  void start_music(const std::string& file);
  void go_home();
};

class dance_raccoon : public solo_dance {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_animation_end(int track) override;
};

class dance_cat : public solo_dance {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
};

class dance_pigeon_control : public solo_dance {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
  void on_scene_end() override;
};
