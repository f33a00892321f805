#pragma once
// The language check of every start, placed in scene main: takes the kept language (moving an older
// setting over). A first start takes the device's language when it is at hand (English, or a pack already
// installed); a child without a usable language goes to the language screen.
#include "engine/app/entity.h"

class prev_setup : public eng::Entity {
 public:
  void on_create() override;

 private:
  void leave_for_language_screen();
};
