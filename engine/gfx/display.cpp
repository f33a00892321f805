/*
 * Keeps the current frame in an off-screen texture and framebuffer, copies it to the window, and
 * reads it back for screenshots. A size change replaces that target, which discards the picture
 * and leaves a black one bound. Rebuilding the context goes through the same make and free steps,
 * with listeners told on either side. The GL calls here need the display's context to be current.
 */
#include "engine/gfx/display.h"

#include <cstdlib>
#include <string>

#include <algorithm>

#include "engine/gfx/texture.h"
#include "engine/io/durable.h"
#include "engine/io/log.h"

namespace eng::gfx {

// A failed open() leaves a partly built display, which the destructor cleans up when the pointer
// goes out of scope.
std::unique_ptr<Display> Display::create(const DisplayOptions& options, std::string* error) {
  std::unique_ptr<Display> display(new Display(options));
  if (!display->open(error)) return nullptr;
  return display;
}

// Reads width_ and height_, so callers set them first. The new framebuffer stays bound with its
// viewport set.
void Display::make_frame_target() {
  glGenTextures(1, &frame_texture_);
  glBindTexture(GL_TEXTURE_2D, frame_texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &frame_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_texture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log_line("gfx: the frame target is incomplete");
  glViewport(0, 0, width_, height_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Zeroing the names makes a second call do nothing, as when a rebuild fails and the destructor
// runs later.
void Display::free_frame_target() {
  if (frame_fbo_) glDeleteFramebuffers(1, &frame_fbo_);
  if (frame_texture_) glDeleteTextures(1, &frame_texture_);
  frame_fbo_ = frame_texture_ = 0;
}

void Display::bind_frame_target() const {
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo_);
  glViewport(0, 0, width_, height_);
}

void Display::resize(int width, int height) {
  width = std::clamp(width, 1, 16384);
  height = std::clamp(height, 1, 16384);
  // Writes back the drawable size actually obtained, which can differ from the request, so the
  // comparison with the current size has to come after it.
  if (!options_.headless) resize_surface(&width, &height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  free_frame_target();
  make_frame_target();
}

bool Display::follow_drawable_size() {
  int w = 0, h = 0;
  surface_size(&w, &h);
  // A surface with no area keeps the old target, and an unchanged size keeps the frame's contents.
  if (w < 1 || h < 1 || (w == width_ && h == height_)) return false;
  width_ = w;
  height_ = h;
  free_frame_target();
  make_frame_target();
  return true;
}

void Display::present() {
  if (options_.headless) {
    glFlush();
    return;
  }
  int w = 0, h = 0;
  surface_size(&w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Our targets keep row 0 at the top; the window's row 0 is at the bottom, so the blit flips.
  glBlitFramebuffer(0, 0, width_, height_, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  swap();
  // Undoes the window's framebuffer bindings and viewport, so later drawing goes to the frame
  // target again.
  bind_frame_target();
}

Pixels read_framebuffer(GLuint framebuffer, int width, int height, bool straight_alpha) {
  return read_framebuffer_rows(framebuffer, width, 0, height, straight_alpha);
}

Pixels read_framebuffer_rows(GLuint framebuffer, int width, int y, int rows, bool straight_alpha) {
  Pixels pixels;
  pixels.width = width;
  pixels.height = rows;
  pixels.rgba.resize(static_cast<size_t>(width) * rows * 4);
  // Only the read binding is changed and put back, so a read in the middle of drawing leaves the
  // draw target alone.
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (straight_alpha) unpremultiply(pixels);
  return pixels;
}

Pixels Display::read_pixels() const {
  return read_framebuffer(frame_fbo_, width_, height_);
}

bool Display::save_screenshot(const std::string& path, std::string* error) const {
  // Read back and encoded a band of rows at a time: a screen of a tall phone is ten megabytes, and
  // the game saves one at every visit of the phone.
  constexpr int kBandRows = 64;
  PngRowWriter png(width_, height_);
  // The last band may be short: a height of 150 is read as 64, 64 and 22 rows.
  for (int y = 0; y < height_; y += kBandRows) {
    const Pixels band = read_framebuffer_rows(frame_fbo_, width_, y, std::min(kBandRows, height_ - y));
    for (int r = 0; r < band.height; ++r) png.add_row(band.at(0, r));
  }
  const std::vector<uint8_t> bytes = png.finish();
  if (bytes.empty()) {
    if (error) *error = png.error();
    return false;
  }
  if (!durable::write_file(path, bytes.data(), bytes.size())) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Ids count up from 1 and are not reused after removal, so 0 can stand for no listener.
int Display::add_context_listener(Listener lost, Listener restored) {
  listeners_.push_back({next_listener_, std::move(lost), std::move(restored)});
  return next_listener_++;
}

void Display::remove_context_listener(int id) {
  std::erase_if(listeners_, [id](const ListenerEntry& e) { return e.id == id; });
}

// The order matters: lost callbacks run while the old context still exists, and restored ones once
// the new context and frame target are ready. If the new context cannot be made, restored is not
// called and no frame target exists. Callbacks must not add or remove listeners, since that would
// invalidate the loops over listeners_.
bool Display::recreate_context(std::string* error) {
  for (auto& l : listeners_)
    if (l.lost) l.lost();
  free_frame_target();
  drop_context();
  if (!make_context(error)) return false;
  make_frame_target();
  for (auto& l : listeners_)
    if (l.restored) l.restored();
  return true;
}

}  // namespace eng::gfx
