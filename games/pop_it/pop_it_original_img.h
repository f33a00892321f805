#pragma once
// The reward over a completed board: the drawing of the picture just popped fades in with a salvo of
// fireworks, holds while the board resets underneath, and fades out.
#include <string>

#include "engine/app/entity.h"

// The drawing of a picture, loaded once under its image name.
eng::Art load_popit_drawing(int picture);

class pop_it_original_img : public eng::Entity {
 public:
  enum class State { show, create_setting_for_new_popoit, delay, hidden };

  int picture = 1;  // the completed picture, given by the controller before the board moves on
  double alpha_step = 0.02;
  int hold = 4 * eng::kFps;
  State state = State::show;

  // Made by the controller for a completed picture.
  static pop_it_original_img& create_for(eng::World& world, int picture, double x, double y);
  void on_step() override;
  void on_draw() override;

 private:
  void start();
  void launch_salvo();
};
