#pragma once
// The language check of every start, placed in scene main: takes the kept language (moving an older
// setting over), and sends a child without a usable language to the language screen.
#include "engine/app/entity.h"

class prev_setup : public eng::Entity {
 public:
  void on_create() override;
};
