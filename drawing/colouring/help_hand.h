#pragma once
// The colouring game's hint hand: a pointing hand that taps the air over a spot for two seconds and
// goes. Its fingertip is the point it shows.
#include "engine/app/entity.h"

class help_hand1 : public eng::Entity {
 public:
  static constexpr int kLifeFrames = 120;
  // A hand whose fingertip rests on (x, y); near the bottom of the view it lies on its side.
  static help_hand1& show(eng::World& world, double x, double y);
  static help_hand1& show(eng::World& world, double x, double y, double angle);

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw() override;

 private:
  double tip_x_ = 0, tip_y_ = 0;
  int age_ = 0;
};
