/*
 * Sorts SDL events by type and passes them to Input's own calls, which keep all the state. Mouse
 * and finger events become window-pixel points, key codes become Key values, and window or
 * application events drive the paused state. Events of other types are ignored.
 */
#include <SDL.h>

#include "engine/input/input.h"

// SDL events into the platform-neutral calls of Input.
namespace eng {
namespace {
// Left and right modifiers share one key, so letting go of either one releases it. Codes without a
// counterpart give nullopt and the event is dropped.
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
  // SDL's codes for these keys are their ASCII characters, letters in lower case, which is also
  // how Key numbers them, so the cast is enough.
  if (code == SDLK_SPACE || (code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9))
    return static_cast<Key>(code);
  return std::nullopt;
}
}  // namespace

void Input::handle(const SDL_Event& ev, int window_w, int window_h) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events; the finger events already carry them.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouse_down({double(ev.button.x), double(ev.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_move({double(ev.motion.x), double(ev.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouse_up({double(ev.button.x), double(ev.button.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: SDL can also present the mouse as a touch, which would press a second
      // time.
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Finger positions arrive as fractions of the window: x 0.5 in a window 800 wide becomes
      // pixel 400.
      const Point p{double(ev.tfinger.x) * window_w, double(ev.tfinger.y) * window_h};
      if (ev.type == SDL_FINGERDOWN) {
        finger_down(ev.tfinger.fingerId, p);
      } else if (ev.type == SDL_FINGERMOTION) {
        finger_move(ev.tfinger.fingerId, p);
      } else {
        finger_up(ev.tfinger.fingerId, p);
      }
      break;
    }
    case SDL_KEYDOWN:
      // Auto-repeat is not a new press; the key counts as held until its release.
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
          // Releases may go to another window once focus is gone, so held touches and keys are let
          // go here rather than left stuck.
          focus_lost();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Several of these can arrive for one return to the window; set_paused ignores the
          // repeats, so only the first marks a change.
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
