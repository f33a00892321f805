#pragma once
// The start-up controller: counts the runs, marks the first start, remembers the scene being left,
// and saves the screenshot the rate window shows behind itself.
#include "engine/app/entity.h"

class app_controller : public eng::Entity {
 public:
  // Lives for the whole run.
  app_controller() { persistent = true; }
  void on_create() override;
  void on_timer(int n) override;
  void on_scene_start() override;
  void on_scene_end() override;
  void on_step() override;
};
