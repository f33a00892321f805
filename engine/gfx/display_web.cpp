#include <emscripten/html5.h>

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/io/log.h"

// The display in a browser: the page's canvas with a WebGL 2 context, which is GL ES 3.0. The page
// sizes the canvas in device pixels and reports changes; the frame target follows.
namespace eng::gfx {
namespace {
constexpr const char* kCanvas = "#canvas";
}

bool Display::open(std::string* error) {
  width_ = std::max(1, options_.width);
  height_ = std::max(1, options_.height);
  if (!options_.headless) emscripten_set_canvas_element_size(kCanvas, width_, height_);
  if (!make_context(error)) return false;
  make_frame_target();
  return true;
}

void Display::set_icon(const Pixels&) {}  // the page's manifest names the icon

bool Display::make_context(std::string* error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = false;
  attrs.depth = false;
  attrs.stencil = false;
  attrs.antialias = false;
  attrs.premultipliedAlpha = true;
  attrs.preserveDrawingBuffer = false;
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0) {
    if (error) *error = "this browser gives the page no WebGL 2 context";
    return false;
  }
  emscripten_webgl_make_context_current(ctx);
  context_ = reinterpret_cast<void*>(static_cast<intptr_t>(ctx));
  return true;
}

Display::~Display() {
  free_frame_target();
  drop_context();
}

void Display::resize_surface(int* width, int* height) {
  emscripten_set_canvas_element_size(kCanvas, *width, *height);
}

void Display::surface_size(int* width, int* height) const {
  emscripten_get_canvas_element_size(kCanvas, width, height);
}

void Display::swap() {}  // the browser shows the canvas when the frame's callback returns

void Display::drop_context() {
  if (context_)
    emscripten_webgl_destroy_context(
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context_)));
  context_ = nullptr;
}

Vec2 Display::window_point_to_pixels(float x, float y) const {
  return {x, y};
}

void Display::set_fullscreen(bool) {}  // the page asks for full screen itself, from a tap

void Display::make_current() const {
  if (context_)
    emscripten_webgl_make_context_current(
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context_)));
}

}  // namespace eng::gfx
