#pragma once
// A small off-screen entity that plays one file and loops it, or removes itself when it ends.
#include <string>

#include "engine/app/entity.h"
#include "engine/audio/audio.h"

class file_player : public eng::Entity {
 public:
  std::string file;
  eng::audio::Sound stream;
  eng::audio::Voice handler;
  bool loop = false;
  double vol = 1;

  // The player owns its sound: it goes with the player, destroyed or removed with its scene.
  ~file_player() override;
  void on_step() override;
  void on_destroy() override;
};
