#pragma once
// A firework of the completion salvo: a yellow head that flies straight out from its ring's centre
// trailing cyan sparks, and bursts into stars when its short life is over.
#include "engine/app/entity.h"
#include "games/pop_it/animation_curve.h"

namespace eng {
class World;
}

class pop_it_firework : public eng::Entity {
 public:
  double dir = 0;            // degrees, counter-clockwise, 0 = right
  int lifetime = eng::kFps;  // frames
  int s_speed = 3;           // px per frame
  int age = 0;

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_destroy() override;

 private:
  eng::EntityId sparks_;
};

// A firework that first flies to the scene's centre (plus an offset) along animation curve 0, trailing
// sparks to the left or right, and then bursts into a ring. Nothing places one yet.
class pop_it_move_firework : public eng::Entity {
 public:
  bool is_left = true;
  double offset_center_x = 0, offset_center_y = 0;

  void on_create() override;
  void on_step() override;

 private:
  AnimationCurve curve_;
  CurveMove move_;
  bool waited_ = false;
};

// Ten fireworks from one point, at 36 degree steps, each living 20 to 30 frames.
void launch_firework_ring(eng::World& world, double x, double y);
