/*
 * Stores each timer as the absolute frame on which it fires and works out the remaining count only
 * when asked. set_timer and timer() share the timer_fire_ slots, where -1 means stopped, and
 * set_timer keeps timers_running_ in step with them. Layout fields are kept whole for later
 * lookup, and the known drawing ones are copied into members that drawing reads. Destroying and
 * drawing are passed on to the world and its engine.
 */
#include "engine/app/entity.h"

#include <cmath>

#include "engine/app/engine.h"
#include "engine/app/world.h"
#include "engine/io/log.h"

namespace eng {

// Part frames round up: 0.01 s is 0.6 frames and gives 1. Zero gives 0, which set_timer takes as a
// cancel.
int seconds_to_frames(double seconds) {
  // A hair of tolerance so 0.15 * 60 (= 9.000000000000002) stays 9.
  return static_cast<int>(std::ceil(seconds * kFps - 1e-9));
}

void Entity::set_timer(int n, int frames) {
  if (n < 0 || n >= kTimerCount) {
    log_line("set_timer: no timer " + std::to_string(n) + " (0.." + std::to_string(kTimerCount - 1) + ")");
    return;
  }
  long& fire = timer_fire_[static_cast<size_t>(n)];
  const bool was_running = fire >= 0;
  if (frames <= 0) {
    fire = -1;
  } else {
    // Set to 9 on frame 100, this stores 109; timer() asked on frame 103 answers 6.
    fire = (world_ ? world_->frame() : 0) + frames;
  }
  // Adds only the change in state: starting gives +1, restarting a running timer 0, cancelling it
  // -1, cancelling a stopped one 0.
  timers_running_ += (fire >= 0 ? 1 : 0) - (was_running ? 1 : 0);
}

int Entity::timer(int n) const {
  if (n < 0 || n >= kTimerCount) return -1;
  const long fire = timer_fire_[static_cast<size_t>(n)];
  if (fire < 0) return -1;
  return static_cast<int>(fire - (world_ ? world_->frame() : 0));
}

void Entity::raise(int user_event) {
  if (user_event < 0 || user_event >= kUserEventCount) {
    log_line("raise: no user event " + std::to_string(user_event));
    return;
  }
  on_user_event(user_event);
}

void Entity::destroy() {
  if (world_) world_->destroy(*this);
}

// Needs a world that has an engine; draw_self tests for both before it draws.
Engine& Entity::engine() const { return *world_->engine(); }

void Entity::on_draw() { draw_self(); }

void Entity::draw_self() {
  if (image && world_ && world_->engine()) world_->engine()->draw_art(*this);
}

void Entity::on_fields(const nlohmann::json& fields) {
  if (!fields.is_object()) return;
  fields_ = fields;
  auto num = [&](const char* key, double& out) {
    if (auto it = fields.find(key); it != fields.end() && it->is_number()) out = it->get<double>();
  };
  auto flag = [&](const char* key, bool& out) {
    if (auto it = fields.find(key); it != fields.end() && (it->is_boolean() || it->is_number()))
      out = it->is_boolean() ? it->get<bool>() : it->get<double>() > 0.5;
  };
  flag("visible", visible);
  flag("persistent", persistent);
  num("image_index", image_index);
  num("image_speed", image_speed);
  num("image_xscale", image_xscale);
  num("image_yscale", image_yscale);
  num("image_angle", image_angle);
  num("image_alpha", image_alpha);
  // Negative and fractional numbers leave the tint as it was; bits above the low 24 are dropped.
  if (auto it = fields.find("image_blend"); it != fields.end() && it->is_number_unsigned())
    image_blend = it->get<std::uint32_t>() & 0xFFFFFFu;
}

}  // namespace eng
