#pragma once
// The connection to the remote-configuration service; it keeps `random_mode` up to date.
#include "engine/app/entity.h"

class remote_config : public eng::Entity {
 public:
  // Lives for the whole run.
  remote_config() { persistent = true; }
  void on_create() override;
  void on_timer(int n) override;
  void on_async(const eng::AsyncEvent& ev) override;
};
