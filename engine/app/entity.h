#pragma once
// The base of every entity kind: the fields the engine draws and moves, twelve frame timers and the
// callbacks the frame loop raises. Every callback has an empty default; a kind overrides what it needs.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/gfx/image.h"

namespace eng {

class World;
class Engine;

inline constexpr int kFps = 60;
inline constexpr int kTimerCount = 12;
inline constexpr int kUserEventCount = 16;

// Frames for a duration in seconds, rounded up: 0.15 s is 9 frames.
int seconds_to_frames(double seconds);

// What an entity shows: a picture from the image store or a skeleton instance, both found by name in
// the art registry. The absent value is none().
struct Art {
  enum class Kind : std::uint8_t { none, image, skeleton };
  Kind kind = Kind::none;
  gfx::ImageId picture;           // kind == image
  std::uint32_t skeleton_id = 0;  // kind == skeleton: the skeleton runtime's instance

  static Art none() { return {}; }
  static Art image(gfx::ImageId id) { return id.is_none() ? Art{} : Art{Kind::image, id, 0}; }
  static Art skeleton(std::uint32_t id) { return {Kind::skeleton, {}, id}; }
  explicit operator bool() const { return kind != Kind::none; }
  bool operator==(const Art&) const = default;
};

// An asynchronous result handed to every entity's on_async: `type` says what answered ("http",
// "notification", "asset_pack", ...), `data` is the result map, always a JSON object.
struct AsyncEvent {
  std::string type;
  nlohmann::json data = nlohmann::json::object();
};

// Entities are found again across frames by id; a pointer is only good until the end of the phase.
struct EntityId {
  std::uint64_t value = 0;
  static EntityId none() { return {}; }
  explicit operator bool() const { return value != 0; }
  bool operator==(const EntityId&) const = default;
};

class Entity {
 public:
  Entity() = default;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() = default;

  // Position and drawing. Smaller depth draws on top.
  double x = 0, y = 0;
  double xstart = 0, ystart = 0;
  double depth = 0;
  bool visible = true;
  // Persistent entities survive scene switches and live for the whole run.
  bool persistent = false;
  Art image;
  double image_index = 0;
  double image_speed = 1;
  double image_xscale = 1, image_yscale = 1;
  double image_angle = 0;              // degrees, counter-clockwise on screen
  std::uint32_t image_blend = 0xFFFFFF;  // tint, red in bits 0-7, green 8-15, blue 16-23
  double image_alpha = 1;

  // Timer n fires `frames` frames from now: set during frame f, it fires during frame f + frames.
  // frames <= 0 cancels it.
  void set_timer(int n, int frames);
  void set_timer_seconds(int n, double seconds) { set_timer(n, seconds_to_frames(seconds)); }
  void cancel_timer(int n) { set_timer(n, -1); }
  // Frames left before timer n fires (1 = next frame), or -1 when it is not running.
  int timer(int n) const;

  // Runs on_user_event(n) at once.
  void raise(int user_event);
  // Runs on_destroy at once; the entity leaves every query and is freed after the current callback.
  void destroy();

  bool alive() const { return alive_; }
  // Put to rest by World::rest_others (a modal window over the scene): no step, timer, animation,
  // draw or touch until World::wake_all. Its timers keep their remaining frames.
  bool resting() const { return resting_; }
  // Alive and not resting: what per-frame callers (the touch poller, drawers) should look at.
  bool active() const { return alive_ && !resting_; }
  EntityId id() const { return id_; }
  std::string_view kind() const { return kind_; }
  // The world this entity lives in; valid from on_create on.
  World& world() const { return *world_; }
  Engine& engine() const;

  // Fields given by a scene layout, kept as written; on_fields may take what it knows.
  const nlohmann::json& fields() const { return fields_; }
  template <class T>
  T field(std::string_view name, T fallback) const {
    auto it = fields_.find(name);
    if (it == fields_.end() || it->is_null()) return fallback;
    try {
      return it->get<T>();
    } catch (const nlohmann::json::exception&) {
      return fallback;
    }
  }

  // Callbacks, in the order a frame raises them.
  virtual void on_create() {}
  virtual void on_destroy() {}
  virtual void on_app_start() {}
  virtual void on_scene_start() {}
  virtual void on_scene_end() {}
  virtual void on_async(const AsyncEvent&) {}
  virtual void on_begin_step() {}
  virtual void on_timer(int /*n*/) {}
  virtual void on_step() {}
  virtual void on_end_step() {}
  // Default: the entity's image with its fields (frame, position, scale, angle, tint, opacity).
  virtual void on_draw();
  virtual void on_draw_overlay() {}
  virtual void on_user_event(int /*n*/) {}
  // Raised by the game's touch poller.
  virtual void on_tap_pressed() {}
  virtual void on_tap_released() {}
  virtual void on_press_anywhere() {}
  virtual void on_release_anywhere() {}
  virtual void on_animation_end(int /*track*/) {}
  virtual void on_animation_event(std::string_view /*name*/) {}
  // Layout fields arrive before on_create; the base keeps them for field() and reads the drawing
  // fields it knows (visible, persistent, image_xscale, ...).
  virtual void on_fields(const nlohmann::json& fields);

  // Draws the entity's image as on_draw does by default (for kinds that draw more on top).
  void draw_self();

 private:
  friend class World;
  World* world_ = nullptr;
  EntityId id_;
  std::string kind_;
  bool alive_ = true;
  bool resting_ = false;
  long rested_at_ = 0;
  bool created_ = false;
  std::array<long, kTimerCount> timer_fire_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int timers_running_ = 0;
  nlohmann::json fields_ = nlohmann::json::object();
};

}  // namespace eng
