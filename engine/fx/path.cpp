#include "engine/fx/path.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng::fx {

void StraightPath::start(PathPoint from, PathPoint to, float speed, std::function<void()> on_end) {
  from_ = from;
  to_ = to;
  position_ = from;
  speed_ = speed;
  done_ = 0;
  on_end_ = std::move(on_end);
  active_ = speed > 0;
  const double distance = std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
  // The tiny allowance keeps 90 px at 9 px per frame at 10 frames despite rounding.
  frames_ = active_ ? std::max(1, static_cast<int>(std::ceil(distance / speed - 1e-9))) : 0;
}

PathPoint StraightPath::step() {
  if (!active_) return position_;
  ++done_;
  if (done_ >= frames_) {
    position_ = to_;
    active_ = false;
    // Moved out first: the callback may start a new path on this object.
    if (auto callback = std::move(on_end_)) callback();
    return position_;
  }
  const double distance =
      std::hypot(static_cast<double>(to_.x) - from_.x, static_cast<double>(to_.y) - from_.y);
  const double t = done_ * static_cast<double>(speed_) / distance;
  position_ = {static_cast<float>(from_.x + (to_.x - from_.x) * t),
               static_cast<float>(from_.y + (to_.y - from_.y) * t)};
  return position_;
}

}  // namespace eng::fx
