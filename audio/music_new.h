#pragma once
// Holds the sound manager for the whole run and silences its sounds at every scene end.
#include "engine/app/entity.h"

class music_new : public eng::Entity {
 public:
  // Lives for the whole run.
  music_new() { persistent = true; }
  void on_create() override;
  void on_scene_end() override;
};
