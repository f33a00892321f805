#pragma once
// What the frame loop needs from the drawing layer. The real one wraps the gfx Display; without a
// screen (unit tests, benchmarks) the loop still runs every callback, on_draw included.
#include <string>

#include "engine/app/scene.h"

namespace eng {

class Entity;
namespace gfx {
class Batcher;
class Display;
class ImageStore;
}  // namespace gfx

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void resize(int w, int h) = 0;
  virtual void begin_frame() = 0;
  // World drawing through one view; the overlay is drawn in window pixels after every view.
  virtual void begin_view(const View& view) = 0;
  virtual void begin_overlay() = 0;
  virtual void end_draw() = 0;
  // The image of the frame just drawn, as a PNG file.
  virtual bool save_screenshot(const std::string& path) = 0;
  virtual void present() = 0;
  // The default draw of an entity's image (frame, position, scale, angle, tint, opacity).
  virtual void draw_image(const Entity& e) = 0;
  // Frames of an image, for image_index to wrap; 1 when unknown.
  virtual int image_frames(const Entity& e) = 0;
  // The drawing layer behind the screen, for game code that draws more than its image; null for a
  // screen that only records.
  virtual gfx::Display* display() { return nullptr; }
  virtual gfx::ImageStore* images() { return nullptr; }
  virtual gfx::Batcher* batcher() { return nullptr; }
};

}  // namespace eng
