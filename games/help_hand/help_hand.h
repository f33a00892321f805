#pragma once
// The pointing hand that shows a toddler where to touch: it taps twice at its place and goes away.
// It never takes a touch itself, so a press through it reaches what it points at.
#include "engine/app/entity.h"

class help_hand : public eng::Entity {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
};
