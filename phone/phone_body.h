#pragma once
// A still picture of the layout (the phone's body, a call screen's backdrop): the built-in image
// named by the layout field "sprite", drawn as it is.
#include "engine/app/entity.h"

class phone_body : public eng::Entity {
 public:
  void on_create() override;
};
