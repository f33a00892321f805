#pragma once
// Motion along an animation curve: a position 0..1 that advances by a speed each frame, and the
// curve's channels read at that position. An entity moves from a start to a target with the first
// channel driving x and the second y.
#include <string>

#include "engine/app/entity.h"
#include "engine/fx/curve.h"

struct AnimationCurve {
  const eng::fx::Curve* curve = nullptr;  // none: every channel reads 0
  double curv_pos = 0;
  double curv_spd = 0;

  explicit AnimationCurve(const eng::fx::Curve* c = nullptr, double speed = 0) : curve(c), curv_spd(speed) {}

  int channels() const { return curve ? curve->channel_count() : 0; }
  // The channel's value at the position (taken first when given); 0 for a channel the curve lacks.
  double evaluate(int channel, double position = -1);
  // Advances the position by the speed, clamped to 0..1.01; with wrap, a finished curve starts again.
  double move(bool wrap = false);
  void clear() { curv_pos = 0; }
  // "name: 0 x, 1 y", for the debug log.
  std::string describe() const;
};

struct CurveMove {
  double start_x = 0, start_y = 0, target_x = 0, target_y = 0;
};

// Prepares a move of `e` to the target: by distance, the move takes distance / (102.4 x speed) seconds;
// otherwise the curve advances speed / 100 a frame. Either is kept within 0..0.99.
CurveMove start_move_by_curve_custom(const eng::Entity& e, AnimationCurve& curve, double speed,
                                     double target_x, double target_y, bool by_distance = true);
// One frame of the move: the entity is placed along the curve's channels, then the curve advances.
void move_by_curve(eng::Entity& e, AnimationCurve& curve, const CurveMove& move, int channel_x = 0,
                   int channel_y = 0);
