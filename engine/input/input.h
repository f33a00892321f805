#pragma once
// Touch devices 0..4, keys and the application's paused state, as seen by one frame. The frame loop
// feeds it (platform events, script actions) after begin_frame(); the game's touch poller reads it.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

union SDL_Event;

namespace eng {

inline constexpr int kTouchDevices = 5;

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Printable keys are their lower-case character; the rest sit above 255.
enum class Key : int {
  none = 0,
  space = ' ',
  back = 256,  // the device back key: Escape on a keyboard
  ctrl,
  shift,
  enter,
  left,
  right,
  up,
  down,
};
constexpr Key key_char(char c) { return static_cast<Key>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }
// "back", "space", "ctrl", "shift", "enter", "left", ..., or one letter or digit.
std::optional<Key> key_from_name(std::string_view name);

struct TouchDevice {
  bool held = false;
  bool pressed = false;   // went down during this frame
  bool released = false;  // went up during this frame
  Point scene;            // last position, scene units
  Point overlay;          // the same point in overlay (window) coordinates
};

class Input {
 public:
  // How window pixels map to scene units and back (view 0); identity until the engine sets them.
  using Map = std::function<Point(Point)>;
  void set_mapping(Map window_to_scene, Map scene_to_window);

  // ---- Reading -----------------------------------------------------------------------------------
  const TouchDevice& device(int n) const;
  bool pressed(int n) const { return device(n).pressed; }
  bool released(int n) const { return device(n).released; }
  bool held(int n) const { return device(n).held; }
  double x(int n) const { return device(n).scene.x; }
  double y(int n) const { return device(n).scene.y; }
  double overlay_x(int n) const { return device(n).overlay.x; }
  double overlay_y(int n) const { return device(n).overlay.y; }

  bool key_pressed(Key k) const { return keys_pressed_.count(k) > 0; }
  bool key_released(Key k) const { return keys_released_.count(k) > 0; }
  bool key_held(Key k) const { return keys_held_.count(k) > 0; }
  bool back_pressed() const { return key_pressed(Key::back); }

  // The application is in the background (window hidden, minimised or unfocused; the script's pause).
  bool paused() const { return paused_; }
  bool pause_changed() const { return pause_changed_; }

  // ---- Feeding -----------------------------------------------------------------------------------
  // Clears the per-frame edges; positions and held state carry over.
  void begin_frame();
  // Script points are scene coordinates and stay exactly as given.
  void touch_down(int n, Point scene);
  void touch_move(int n, Point scene);
  void touch_up(int n, std::optional<Point> scene = std::nullopt);
  void key_down(Key k);
  void key_up(Key k);
  void set_paused(bool paused);
  // Platform pointers in window pixels: the mouse drives device 0; each finger takes the lowest free
  // device and keeps it until it lifts (a sixth finger is ignored).
  void mouse_down(Point window);
  void mouse_move(Point window);
  void mouse_up(Point window);
  void finger_down(long long finger, Point window);
  void finger_move(long long finger, Point window);
  void finger_up(long long finger, Point window);
  // The window lost its focus or was hidden: paused, and every touch and key let go.
  void focus_lost();
  // Translates one SDL event (mouse, finger, key, window) into the calls above (input_sdl.cpp).
  void handle(const SDL_Event& event, int window_w, int window_h);
  // Drops every touch and key, as when the window loses them all at once.
  void release_all();

 private:
  bool valid(int n) const { return n >= 0 && n < kTouchDevices; }
  void place(int n, Point scene);
  int finger_slot(long long finger, bool allocate);
  Point scene_of(Point window) const;

  std::array<TouchDevice, kTouchDevices> devices_{};
  std::map<long long, int> fingers_;  // platform finger id -> device
  bool mouse_down_ = false;
  std::set<Key> keys_held_, keys_pressed_, keys_released_;
  bool paused_ = false;
  bool pause_changed_ = false;
  Map to_scene_, to_window_;
};

}  // namespace eng
