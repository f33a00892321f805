#pragma once
// Straight two-point paths: a mover goes from one point to another at a steady speed in px per frame
// and lands exactly on the end point on frame ceil(distance / speed), when it reports the end.
#include <functional>

namespace eng::fx {

struct PathPoint {
  float x = 0, y = 0;
};

class StraightPath {
 public:
  // A zero-length path ends on the first step; a speed of 0 or less never moves nor ends.
  void start(PathPoint from, PathPoint to, float speed, std::function<void()> on_end = {});
  void stop() { active_ = false; }
  // One frame of motion; returns the new position. The end callback runs on the arriving step, after
  // the position is final, and may start another path.
  PathPoint step();

  bool active() const { return active_; }
  PathPoint position() const { return position_; }
  PathPoint end() const { return to_; }
  // Steps from the start to the end point.
  int frames_total() const { return frames_; }

 private:
  PathPoint from_, to_, position_;
  float speed_ = 0;
  int frames_ = 0, done_ = 0;
  bool active_ = false;
  std::function<void()> on_end_;
};

}  // namespace eng::fx
