/*
 * Carries an entity along a curve: start_move_by_curve_custom fixes the end points and the speed,
 * then move_by_curve runs once a frame. The call that places the entity at position 1 also rewinds
 * the curve, so a caller that wants a single trip must test curv_pos >= 1 before calling again.
 */
#include "games/pop_it/animation_curve.h"

#include <algorithm>
#include <cmath>

double AnimationCurve::evaluate(int channel, double position) {
  if (channel < 0 || channel >= channels()) return 0;
  if (position >= 0) curv_pos = position;
  return curve->evaluate(channel, static_cast<float>(curv_pos));
}

double AnimationCurve::move(bool wrap) {
  if (wrap && curv_pos >= 1) curv_pos = 0;
  curv_pos = std::clamp(curv_pos + curv_spd, 0.0, 1.01);
  return curv_pos;
}

std::string AnimationCurve::describe() const {
  return curve ? curve->describe() : "(no curve)";
}

CurveMove start_move_by_curve_custom(const eng::Entity& e, AnimationCurve& curve, double speed,
                                     double target_x, double target_y, bool by_distance) {
  CurveMove m{e.x, e.y, target_x, target_y};
  double spd = speed / 100;
  if (by_distance) {
    const double distance = std::hypot(target_x - e.x, target_y - e.y);
    // For 600 px at speed 5 this is 512 / 36000, about 0.0142 a frame, or 71 frames; a zero
    // distance would divide by zero.
    spd = distance > 0 ? 102.4 * speed / (distance * eng::kFps) : 0.99;
  }
  curve.curv_spd = std::clamp(spd, 0.0, 0.99);
  curve.clear();
  return m;
}

void move_by_curve(eng::Entity& e, AnimationCurve& curve, const CurveMove& move, int channel_x,
                   int channel_y) {
  const bool finished = curve.curv_pos >= 1;
  if (finished) curve.curv_pos = 1;
  const double dx = move.target_x - move.start_x, dy = move.target_y - move.start_y;
  e.x = move.start_x + dx * curve.evaluate(channel_x);
  e.y = move.start_y + dy * curve.evaluate(channel_y);
  if (finished) curve.clear();
  curve.move();
}
