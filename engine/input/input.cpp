#include "engine/input/input.h"

#include <SDL.h>

#include <string>

namespace eng {

std::optional<Key> key_from_name(std::string_view name) {
  static const std::map<std::string_view, Key> named{
      {"back", Key::back},   {"escape", Key::back}, {"space", Key::space}, {"ctrl", Key::ctrl},
      {"shift", Key::shift}, {"enter", Key::enter}, {"left", Key::left},   {"right", Key::right},
      {"up", Key::up},       {"down", Key::down},
  };
  if (auto it = named.find(name); it != named.end()) return it->second;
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
  for (Key k : std::set<Key>(keys_held_)) key_up(k);
}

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

namespace {
std::optional<Key> key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::back;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::ctrl;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::shift;
    case SDLK_RETURN:
      return Key::enter;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    default:
      break;
  }
  if (code == SDLK_SPACE || (code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9))
    return static_cast<Key>(code);
  return std::nullopt;
}
}  // namespace

void Input::handle(const SDL_Event& ev, int window_w, int window_h) {
  auto scene_of = [&](double wx, double wy) { return to_scene_ ? to_scene_({wx, wy}) : Point{wx, wy}; };
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events; the finger events already carry them.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouse_down_ = true;
      touch_down(0, scene_of(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      if (mouse_down_ || !devices_[0].held) touch_move(0, scene_of(ev.motion.x, ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
      mouse_down_ = false;
      touch_up(0, scene_of(ev.button.x, ev.button.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const int slot = finger_slot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (slot < 0) break;
      const Point p = scene_of(ev.tfinger.x * window_w, ev.tfinger.y * window_h);
      if (ev.type == SDL_FINGERDOWN) {
        touch_down(slot, p);
      } else if (ev.type == SDL_FINGERMOTION) {
        touch_move(slot, p);
      } else {
        touch_up(slot, p);
        fingers_.erase(ev.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN:
      if (ev.key.repeat) break;
      if (auto k = key_of(ev.key.keysym.sym)) key_down(*k);
      break;
    case SDL_KEYUP:
      if (auto k = key_of(ev.key.keysym.sym)) key_up(*k);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      set_paused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      set_paused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          set_paused(true);
          release_all();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          set_paused(false);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace eng
