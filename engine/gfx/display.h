#pragma once
// The window and its GL ES 3.0 context, windowed or headless: an SDL window on the desktop
// (display_sdl.cpp), a canvas with a WebGL 2 context in the browser (display_web.cpp).
//
// Every frame is drawn into an off-screen frame target of the display size (rows from the top-left, like
// every canvas), so read-back and screenshots are exact in both modes; present() shows it in the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/geometry.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/png.h"

struct SDL_Window;
union SDL_Event;

namespace eng::gfx {

struct DisplayOptions {
  int width = 576;
  int height = 1024;
  // Headless: no visible window (the runner sets SDL_VIDEODRIVER=offscreen); no vsync.
  bool headless = false;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  std::string title = "Dindolo";
};

class Display {
 public:
  // Returns null and explains in *error when no window or ES 3.0 context can be made.
  static std::unique_ptr<Display> create(const DisplayOptions& options, std::string* error = nullptr);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool headless() const { return options_.headless; }
  SDL_Window* window() const { return window_; }

  // The runner's display line, or a rotation: the window (when there is one) and the frame target follow.
  void resize(int width, int height);
  // SDL reports mouse and touch positions in window points; on high-density screens the frame has more
  // pixels than the window has points. This turns a window point into frame pixels.
  Vec2 window_point_to_pixels(float x, float y) const;

  // Full screen on the desktop (the window's own size again when off); the frame follows. Headless: no-op.
  void set_fullscreen(bool on);
  // The window's icon, straight-alpha RGBA; nothing without a visible window.
  void set_icon(const Pixels& rgba);
  bool fullscreen() const { return fullscreen_; }
  // Feed every SDL event; window size changes resize the frame target. Returns true when it was one.
  bool handle_event(const SDL_Event& event);

  // The frame target: the framebuffer that drawing to "the screen" goes to.
  GLuint frame_framebuffer() const { return frame_fbo_; }
  GLuint frame_texture() const { return frame_texture_; }
  void bind_frame_target() const;

  // Makes this display's context current again (after another GL user, such as SDL's own renderer).
  void make_current() const;

  // Shows the frame in the window (a no-op headless besides finishing the GL work).
  void present();

  // The current frame, straight-alpha RGBA rows from the top-left pixel.
  Pixels read_pixels() const;
  bool save_screenshot(const std::string& path, std::string* error = nullptr) const;

  // The platform may take the GL context away (phones do when the app is backgrounded). Listeners hear
  // about it before the objects go and after a fresh context is current, to rebuild their GL objects.
  using Listener = std::function<void()>;
  int add_context_listener(Listener lost, Listener restored);
  void remove_context_listener(int id);
  // Drops and rebuilds the context, as the platform would; tests and the runner use it.
  bool recreate_context(std::string* error = nullptr);

 private:
  explicit Display(const DisplayOptions& options) : options_(options) {}
  bool open(std::string* error);
  bool make_context(std::string* error);
  void make_frame_target();
  void free_frame_target();
  bool follow_drawable_size();
  // The platform's half: the surface drawn to (an SDL window, a page's canvas) and its context.
  void resize_surface(int* width, int* height);
  void surface_size(int* width, int* height) const;
  void swap();
  void drop_context();

  DisplayOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool fullscreen_ = false;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  GLuint frame_fbo_ = 0;
  GLuint frame_texture_ = 0;
  struct ListenerEntry {
    int id;
    Listener lost;
    Listener restored;
  };
  std::vector<ListenerEntry> listeners_;
  int next_listener_ = 1;
};

// Reads a framebuffer region into straight-alpha RGBA rows (row 0 is the framebuffer's first row, which
// is the top of every target this layer draws into). Premultiplied colour is divided back out.
Pixels read_framebuffer(GLuint framebuffer, int width, int height, bool straight_alpha = true);
// Rows y .. y + rows - 1 of it (row 0 at the top, as every target keeps it).
Pixels read_framebuffer_rows(GLuint framebuffer, int width, int y, int rows, bool straight_alpha = true);

}  // namespace eng::gfx
