#pragma once
// Lays out the keypad (rows 1-2-3, 4-5-6, 7-8-9, then dance, 0, song) and the bottom row (mode wheel,
// games button, call button) from the design area's size.
#include "engine/app/entity.h"

class btn_placer : public eng::Entity {
 public:
  void on_create() override;
};
