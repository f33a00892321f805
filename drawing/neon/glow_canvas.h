#pragma once
// The neon board's drawing: glowing dabs along stroke points, and the one canvas that keeps every
// committed stroke and stamp of a visit. The canvas remembers what was drawn into it, so a canvas the
// platform takes away (a lost GL context) is drawn again exactly as it was before its next use.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/gfx/batcher.h"

// A point of a stroke in scene units; col is its 24-bit colour (red low), 0 for an eraser point.
struct StrokePoint {
  double xpos = 0, ypos = 0;
  uint32_t col = 0;
};

inline constexpr float kCoreScale = 0.05f;
inline constexpr float kHaloScale = kCoreScale + 0.05f;
inline constexpr float kEraserRadius = 10;

// The neon look: every point's coloured halo in order (an eraser point is a disc of eraser_colour),
// then a white core over every non-eraser point. Points are shifted up by dy.
void draw_glow(eng::gfx::Batcher& batcher, eng::gfx::ImageId brush, std::span<const StrokePoint> points,
               float dy, eng::gfx::Color eraser_colour);

class GlowCanvas {
 public:
  using Mark = std::function<void(eng::gfx::Batcher&)>;
  using Maker = std::function<eng::gfx::CanvasId(int w, int h)>;

  // make: where canvases come from (the batcher's own by default; tests hand in one that fails).
  GlowCanvas(eng::gfx::Batcher& batcher, int width, int height, Maker make = {});
  ~GlowCanvas();
  GlowCanvas(const GlowCanvas&) = delete;
  GlowCanvas& operator=(const GlowCanvas&) = delete;

  // Draws a mark (canvas pixels) into the drawing. False when no canvas can be had: the mark is not
  // kept, and the caller keeps whatever it would have drawn. weight: roughly how much the mark holds
  // (its points), so that a long visit's memory of marks stays bounded.
  bool add(Mark mark, size_t weight = 1);
  // Opaque black again, every mark forgotten.
  void clear();
  // The drawing at (x, y), its top-left corner, with screen blending: black adds no light.
  void draw(float x, float y);
  // Gives the canvas back; the drawing is gone.
  void release();

  bool ready();
  int width() const { return width_; }
  int height() const { return height_; }
  size_t marks() const { return marks_.size(); }
  eng::gfx::CanvasId canvas() const { return canvas_; }
  // Copies the canvas's pixels (straight alpha) for checks.
  eng::gfx::Pixels pixels();

 private:
  // A canvas with the whole drawing in it: made when missing, redrawn when the platform lost it.
  bool ensure();
  void redraw();

  eng::gfx::Batcher& batcher_;
  int width_, height_;
  Maker make_;
  eng::gfx::CanvasId canvas_;
  // Every mark since the last clear (or since the copy below), to draw the canvas again after a loss.
  std::vector<Mark> marks_;
  size_t weight_ = 0;
  // Once the marks weigh this much they give way to a copy of the canvas's pixels.
  static constexpr size_t kMarksWeight = 100000;
  eng::gfx::Pixels base_;
};
