#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/gfx/display.h"
#include "engine/io/log.h"

// The display on SDL: a window (hidden when headless) and its GL ES 3.0 context.
namespace eng::gfx {

namespace {
// A driver without a screen named by the caller (tests, a CI job) is what they want.
bool asked_for_offscreen() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && (std::string(asked) == "offscreen" || std::string(asked) == "dummy");
}
}  // namespace

bool Display::open(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + SDL_GetError();
    return false;
  };
  // Headless runs ask SDL for its off-screen driver unless SDL_VIDEODRIVER says otherwise.
  if (options_.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (options_.headless) {
    // Mesa's software rasteriser draws a headless frame on the frame loop's thread rather than on
    // worker threads: nobody waits for those frames, and with workers the driver keeps a second frame
    // of drawing commands whenever a worker lags, so the memory a run needs would follow the machine's
    // timing instead of the script. A setting made by the caller wins; other drivers ignore it.
    setenv("LP_NUM_THREADS", "0", 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  if (!options_.headless && !asked_for_offscreen()) {
    // Without a display SDL falls back on drawing off-screen, and a window nobody sees would run forever.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy") {
      if (error)
        *error =
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); run under xvfb-run, "
            "or add --headless --frames N";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
  }
  width_ = std::max(1, options_.width);
  height_ = std::max(1, options_.height);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  // SDL's default minor version is 1, which GLX refuses for ES 3.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // SDL video and the GL driver stay loaded for the life of the process: reloading the driver costs tens
  // of milliseconds for every display made (tests make many), and leak reports from inside a driver
  // that was unloaded lose their library names.
  static const bool kept_loaded = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)kept_loaded;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  int w = width_, h = height_;
  if (options_.headless) {
    // Nothing is ever drawn to a hidden window: every frame goes to the frame target, so the window's
    // own surface is kept to one pixel instead of a second full-size picture in memory.
    flags |= SDL_WINDOW_HIDDEN;
    w = h = 1;
  } else {
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) {
      // Without a window manager a desktop-fullscreen flag resizes nothing; ask for the desktop size.
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) w = mode.w, h = mode.h;
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
      fullscreen_ = true;
      windowed_width_ = width_;
      windowed_height_ = height_;
    }
  }
  window_ =
      SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot create the window");
  }
  if (!make_context(error)) return false;
  if (!options_.headless) SDL_GL_GetDrawableSize(window_, &width_, &height_);
  make_frame_target();
  return true;
}

void Display::set_icon(const Pixels& rgba) {
  if (!window_ || options_.headless || rgba.empty()) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.rgba.data()), rgba.width, rgba.height, 32,
                                         rgba.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool Display::make_context(std::string* error) {
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (error) *error = std::string("cannot create a GL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(options_.vsync && !options_.headless ? 1 : 0);
  return true;
}

Display::~Display() {
  free_frame_target();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Display::resize_surface(int* width, int* height) {
  SDL_SetWindowSize(window_, *width, *height);
  SDL_GL_GetDrawableSize(window_, width, height);
}

void Display::surface_size(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

void Display::swap() {
  SDL_GL_SwapWindow(window_);
}

void Display::drop_context() {
  SDL_GL_DeleteContext(context_);
  context_ = nullptr;
}

bool Display::handle_event(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || options_.headless) return false;
  if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED && event.window.event != SDL_WINDOWEVENT_RESIZED)
    return false;
  return follow_drawable_size();
}

Vec2 Display::window_point_to_pixels(float x, float y) const {
  if (options_.headless) return {x, y};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w < 1 || h < 1) return {x, y};
  return {x * static_cast<float>(width_) / static_cast<float>(w),
          y * static_cast<float>(height_) / static_cast<float>(h)};
}

void Display::set_fullscreen(bool on) {
  if (options_.headless || on == fullscreen_) return;
  if (on) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log_line(std::string("gfx: cannot switch full screen: ") + SDL_GetError());
    return;
  }
  // Without a window manager nobody resizes the window for us, so it is sized by hand both ways.
  SDL_DisplayMode mode;
  if (on && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0)
    SDL_SetWindowSize(window_, mode.w, mode.h);
  if (!on) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  fullscreen_ = on;
  follow_drawable_size();
}

void Display::make_current() const {
  SDL_GL_MakeCurrent(window_, context_);
}

}  // namespace eng::gfx
