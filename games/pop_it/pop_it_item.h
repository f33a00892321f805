#pragma once
// One bubble of the board. It shows the raised bubble until it is popped, then the pressed-in bubble
// in its cell's colour; after a completed board it fades away and waits, hidden, for re_clean.
// The controller draws the bubbles, all raised ones and then all popped ones, in two batches.
#include "engine/app/entity.h"

class pop_it_item : public eng::Entity {
 public:
  int idx_x = 0, idx_y = 0;
  int number = 0;  // unique on the board, for the hints
  bool pop = false;
  int color_pop = 0xFFFFFF;
  int new_color_pop = 0xFFFFFF;
  bool begin_anim = false;

  void on_create() override;
  void on_step() override;
  void on_draw() override {}
  void re_clean();
};
