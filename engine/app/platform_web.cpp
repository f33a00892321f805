#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>

#include "engine/app/engine.h"
#include "engine/app/runner.h"
#include "engine/app/web_page.h"
#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

// The frame loop's platform half in a browser. The page's events (mouse, touches, keys, visibility,
// size) are queued as they come and applied at the start of the next frame, as SDL's are on the
// desktop; frames run from the page's animation callback at 60 a second, whatever the screen's rate.
namespace eng {
namespace {

constexpr const char* kCanvas = "#canvas";

struct WebEvent {
  enum Type {
    mouse_down,
    mouse_move,
    mouse_up,
    finger_down,
    finger_move,
    finger_up,
    key_down,
    key_up,
    hidden,
    visible,
    resize
  } type;
  long long id = 0;
  double x = 0, y = 0;  // canvas pixels
  int w = 0, h = 0;
  Key key = Key::none;
};

std::deque<WebEvent> g_events;
Engine* g_engine = nullptr;
double g_next_due = 0;  // when the next frame is due, on the page's clock
bool g_running = false;
bool g_early_pending = false;

// The canvas fills the page, so a point in CSS pixels from the page's corner is a point on the canvas;
// the canvas has device pixels, more of them than CSS pixels on a high-density screen.
double pixel_scale() {
  double css_w = 0, css_h = 0;
  emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return css_w > 0 ? w / css_w : 1.0;
}

void push(WebEvent ev) {
  g_events.push_back(ev);
}

// Frames keep to a schedule of 60 a second: an animation frame runs the frame that is due (or two, on a
// slow screen); a press may run the next one up to half a frame ahead of its time, so that a tap is
// heard sooner. A frame taken early is not run again when its time comes, and a long gap (a debugger,
// a sleeping tablet) is not made up.
void run_due_frames(Engine& engine, bool early) {
  const double now = emscripten_get_now();
  const double frame_ms = 1000.0 / kFps;
  if (g_next_due == 0 || now - g_next_due > 4 * frame_ms) g_next_due = now;
  const double ahead = early ? 0.5 * frame_ms : 0.25 * frame_ms;
  for (int runs = 0; runs < (early ? 1 : 2) && now >= g_next_due - ahead; ++runs) {
    const double start = emscripten_get_now();
    engine.run_frame();
    web_page::frame_done(engine.frames_run(), emscripten_get_now() - start);
    g_next_due += frame_ms;
  }
}

void run_early(void*) {
  g_early_pending = false;
  if (g_engine && g_running) run_due_frames(*g_engine, true);
}

// A press is seen by a frame at most half a frame after it comes: now, if half a frame has passed
// since the last one, else once it has.
void press_now() {
  if (!g_engine || !g_running || g_early_pending) return;
  const double wait = g_next_due - 500.0 / kFps - emscripten_get_now();
  if (wait <= 0) {
    run_early(nullptr);
  } else {
    g_early_pending = true;
    emscripten_async_call(run_early, nullptr, static_cast<int>(std::ceil(wait)));
  }
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const double s = pixel_scale();
  WebEvent ev{type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebEvent::mouse_down
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebEvent::mouse_up
                                                 : WebEvent::mouse_move};
  ev.x = e->clientX * s;
  ev.y = e->clientY * s;
  push(ev);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) press_now();
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
  const double s = pixel_scale();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    WebEvent ev{type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebEvent::finger_down
                : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebEvent::finger_move
                                                     : WebEvent::finger_up};
    ev.id = t.identifier;
    ev.x = t.clientX * s;
    ev.y = t.clientY * s;
    push(ev);
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) press_now();
  // Handled here: the browser neither scrolls nor zooms the page, nor adds mouse events of its own.
  return EM_TRUE;
}

std::optional<Key> key_of(const EmscriptenKeyboardEvent* e) {
  const std::string key = e->key;
  if (key == "Escape" || key == "BrowserBack" || key == "GoBack") return Key::back;
  if (key == "Control") return Key::ctrl;
  if (key == "Shift") return Key::shift;
  if (key == "Enter") return Key::enter;
  if (key == "ArrowLeft") return Key::left;
  if (key == "ArrowRight") return Key::right;
  if (key == "ArrowUp") return Key::up;
  if (key == "ArrowDown") return Key::down;
  if (key == " ") return Key::space;
  if (key.size() == 1) {
    const char c = key[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return key_char(c);
  }
  return std::nullopt;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (e->repeat) return EM_TRUE;
  auto key = key_of(e);
  if (!key) return EM_FALSE;
  WebEvent ev{type == EMSCRIPTEN_EVENT_KEYDOWN ? WebEvent::key_down : WebEvent::key_up};
  ev.key = *key;
  push(ev);
  return EM_TRUE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  push(WebEvent{e->hidden ? WebEvent::hidden : WebEvent::visible});
  // A hidden page gets no animation frames; one frame now lets the game see the pause before it stops.
  if (e->hidden && g_engine) g_engine->run_frame();
  return EM_FALSE;
}

EM_BOOL on_resize(int, const EmscriptenUiEvent*, void*) {
  double css_w = 0, css_h = 0;
  emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
  const double ratio = emscripten_get_device_pixel_ratio();
  WebEvent ev{WebEvent::resize};
  ev.w = static_cast<int>(std::lround(css_w * ratio));
  ev.h = static_cast<int>(std::lround(css_h * ratio));
  push(ev);
  return EM_FALSE;
}

void step(void* arg) {
  auto& engine = *static_cast<Engine*>(arg);
  const Options& o = engine.options();
  if (engine.quit_requested() || (o.frames && engine.frames_run() >= *o.frames)) {
    emscripten_cancel_main_loop();
    g_running = false;
    web_page::run_ended();
    return;
  }
  if (o.headless) {
    // A headless run (a replayed script) goes as fast as it can, yielding to the page now and then.
    const double until = emscripten_get_now() + 12;
    do {
      if (!engine.frame_gate_open()) return;  // the network has not caught up yet: wait in the page
      const double start = emscripten_get_now();
      engine.run_frame();
      web_page::frame_done(engine.frames_run(), emscripten_get_now() - start);
    } while (emscripten_get_now() < until && !engine.quit_requested() &&
             !(o.frames && engine.frames_run() >= *o.frames));
    return;
  }
  // 60 game frames a second: one per animation frame on a 60 Hz screen, every other one at 120 Hz, two
  // now and then on a slow one; a long gap (a debugger, a sleeping tablet) is not made up.
  run_due_frames(engine, false);
}

}  // namespace

void Engine::poll_platform() {
  while (!g_events.empty()) {
    const WebEvent ev = g_events.front();
    g_events.pop_front();
    const Point p{ev.x, ev.y};
    switch (ev.type) {
      case WebEvent::mouse_down:
        input_.mouse_down(p);
        break;
      case WebEvent::mouse_move:
        input_.mouse_move(p);
        break;
      case WebEvent::mouse_up:
        input_.mouse_up(p);
        break;
      case WebEvent::finger_down:
        input_.finger_down(ev.id, p);
        break;
      case WebEvent::finger_move:
        input_.finger_move(ev.id, p);
        break;
      case WebEvent::finger_up:
        input_.finger_up(ev.id, p);
        break;
      case WebEvent::key_down:
        input_.key_down(ev.key);
        break;
      case WebEvent::key_up:
        input_.key_up(ev.key);
        break;
      case WebEvent::hidden:
        input_.focus_lost();
        break;
      case WebEvent::visible:
        input_.set_paused(false);
        break;
      case WebEvent::resize:
        resize_display(ev.w, ev.h);
        break;
    }
    if (ev.type == WebEvent::mouse_down || ev.type == WebEvent::finger_down)
      web_page::press_applied(world_.frame());
  }
}

void attach_platform_outputs() {
  // Every record reaches the page, where its tests and its console read them.
  using C = records::Channel;
  const std::pair<C, const char*> channels[] = {{C::Events, "events"},
                                                {C::Sounds, "sounds"},
                                                {C::Scenes, "scenes"},
                                                {C::Notifications, "notifications"},
                                                {C::Misses, "misses"}};
  for (const auto& [channel, name] : channels) {
    records::set_sink(channel, [name = name](const nlohmann::json& r) {
      web_page::record(name, r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
  }
  set_log_sink([](std::string_view text) {
    nlohmann::json r{{"frame", records::frame()}, {"text", std::string(text)}};
    web_page::record("log", r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

void run_frames(Engine& engine) {
  g_engine = &engine;
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on_visibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_resize);
  // The save area lives in memory and is copied to IndexedDB after every write.
  durable::on_written([] { dindolo_js_sync_save(); });
  web_page::run_started();
  g_running = true;
  // Never returns: the stack unwinds and the page's animation frames take over.
  emscripten_set_main_loop_arg(step, &engine, 0, 1);
}

}  // namespace eng
