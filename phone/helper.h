#pragma once
// The hint hand that shows a child how to pull a side panel out.
#include "core/touch.h"

class helper : public mtObj {
 public:
  double tim = 5;  // its life; it fades out as the life runs down

  void on_create() override;
  void on_step() override;
  void on_press_anywhere() override;
  void on_draw() override;
};

// Shows the hand (mirrored for the right panel) unless one is up already.
void show_help(eng::World& world, bool mirrored);
// Removes every hint hand (a push button was touched).
void remove_help(eng::World& world);
