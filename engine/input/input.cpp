/*
 * Turns pointer and key events into per-frame state: what is held, and what went down or up since
 * begin_frame(). Mouse and finger calls convert window pixels to scene units, pick a device and
 * then go through the same touch_down, touch_move and touch_up that scripts use. Edges accumulate
 * until the next begin_frame(), so a quick tap can show pressed and released in one frame.
 */
#include "engine/input/input.h"

#include <string>

namespace eng {

std::optional<Key> key_from_name(std::string_view name) {
  static const std::map<std::string_view, Key> named{
      {"back", Key::back},   {"escape", Key::back}, {"space", Key::space}, {"ctrl", Key::ctrl},
      {"shift", Key::shift}, {"enter", Key::enter}, {"left", Key::left},   {"right", Key::right},
      {"up", Key::up},       {"down", Key::down},
  };
  if (auto it = named.find(name); it != named.end()) return it->second;
  // Names are matched exactly, but a single letter may have either case, since key_char lowers it:
  // "A" and "a" give the same key.
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return key_char(c);
  }
  return std::nullopt;
}

void Input::set_mapping(Map window_to_scene, Map scene_to_window) {
  to_scene_ = std::move(window_to_scene);
  to_window_ = std::move(scene_to_window);
}

const TouchDevice& Input::device(int n) const {
  // An index out of range reads as an idle device at the origin, so readers need no check of their
  // own.
  static const TouchDevice nothing{};
  return valid(n) ? devices_[static_cast<size_t>(n)] : nothing;
}

void Input::begin_frame() {
  for (auto& d : devices_) d.pressed = d.released = false;
  keys_pressed_.clear();
  keys_released_.clear();
  pause_changed_ = false;
}

void Input::place(int n, Point scene) {
  auto& d = devices_[static_cast<size_t>(n)];
  d.scene = scene;
  d.overlay = to_window_ ? to_window_(scene) : scene;
}

void Input::touch_down(int n, Point scene) {
  if (!valid(n)) return;
  place(n, scene);
  auto& d = devices_[static_cast<size_t>(n)];
  // A second down on a held device moves it but makes no new press edge.
  if (!d.held) d.pressed = true;
  d.held = true;
}

void Input::touch_move(int n, Point scene) {
  if (valid(n)) place(n, scene);
}

void Input::touch_up(int n, std::optional<Point> scene) {
  if (!valid(n)) return;
  if (scene) place(n, *scene);
  auto& d = devices_[static_cast<size_t>(n)];
  if (d.held) d.released = true;
  d.held = false;
}

void Input::key_down(Key k) {
  // insert reports whether the key was new, so repeated downs give one press edge.
  if (keys_held_.insert(k).second) keys_pressed_.insert(k);
}

void Input::key_up(Key k) {
  if (keys_held_.erase(k) > 0) keys_released_.insert(k);
}

void Input::set_paused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  pause_changed_ = true;
}

void Input::release_all() {
  for (int n = 0; n < kTouchDevices; ++n) touch_up(n);
  fingers_.clear();
  mouse_down_ = false;
  // Loops over a copy because key_up erases from keys_held_.
  for (Key k : std::set<Key>(keys_held_)) key_up(k);
}

// Returns the device the finger already has, or with allocate the lowest one that is free. If
// fingers 7 and 9 hold devices 0 and 1 and 7 lifts, the next finger gets 0 while 9 stays on 1.
// Devices held by a script count as taken too.
int Input::finger_slot(long long finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  for (int n = 0; n < kTouchDevices; ++n) {
    if (devices_[static_cast<size_t>(n)].held) continue;
    if (n == 0 && mouse_down_) continue;
    bool taken = false;
    for (const auto& [id, slot] : fingers_) taken |= slot == n;
    if (taken) continue;
    fingers_[finger] = n;
    return n;
  }
  return -1;  // a sixth finger is ignored
}

Point Input::scene_of(Point window) const {
  return to_scene_ ? to_scene_(window) : window;
}

void Input::mouse_down(Point window) {
  mouse_down_ = true;
  touch_down(0, scene_of(window));
}

void Input::mouse_move(Point window) {
  // With no button down the mouse still moves device 0 as a hover, unless a finger or script holds
  // that device.
  if (mouse_down_ || !devices_[0].held) touch_move(0, scene_of(window));
}

void Input::mouse_up(Point window) {
  // After release_all() the button's real release finds mouse_down_ false and is ignored.
  if (!mouse_down_) return;
  mouse_down_ = false;
  touch_up(0, scene_of(window));
}

void Input::finger_down(long long finger, Point window) {
  const int slot = finger_slot(finger, true);
  if (slot >= 0) touch_down(slot, scene_of(window));
}

void Input::finger_move(long long finger, Point window) {
  const int slot = finger_slot(finger, false);
  if (slot >= 0) touch_move(slot, scene_of(window));
}

void Input::finger_up(long long finger, Point window) {
  const int slot = finger_slot(finger, false);
  if (slot < 0) return;
  touch_up(slot, scene_of(window));
  fingers_.erase(finger);
}

void Input::focus_lost() {
  set_paused(true);
  release_all();
}

}  // namespace eng
