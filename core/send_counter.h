#pragma once
// Every ten seconds: where the child is and what plays there.
#include "engine/app/entity.h"

class send_counter : public eng::Entity {
 public:
  // Lives for the whole run.
  send_counter() { persistent = true; }
  void on_create() override;
  void on_timer(int n) override;
};
