/*
 * Strokes and stamps are recorded as callable marks and drawn at once into one off-screen canvas,
 * so showing the drawing takes a single canvas draw. Drawing and reading go through ensure(),
 * which makes the canvas on demand, or replays base_ and then marks_ into it when the platform has
 * dropped it. add() draws a mark, stores it and folds the list into base_ once it grows heavy.
 * draw_glow() holds no state and paints into whichever target the batcher has at that moment.
 */
#include "drawing/neon/glow_canvas.h"

#include <utility>

#include "engine/io/log.h"

namespace gfx = eng::gfx;

namespace {
// Draws into a canvas in the middle of a frame and gives the frame back its view and blending.
class IntoCanvas {
 public:
  // The view and blend are read in the initialiser list, before the body switches the target and
  // blend, so the destructor can put back what the frame was using.
  IntoCanvas(gfx::Batcher& b, gfx::CanvasId canvas) : b_(b), view_(b.view()), blend_(b.blend()) {
    b_.set_target(canvas);
    b_.set_blend(gfx::Blend::Normal);
  }
  ~IntoCanvas() {
    b_.reset_target();
    b_.set_view(view_);
    b_.set_blend(blend_);
  }
  IntoCanvas(const IntoCanvas&) = delete;
  IntoCanvas& operator=(const IntoCanvas&) = delete;

 private:
  gfx::Batcher& b_;
  gfx::View view_;
  gfx::Blend blend_;
};
}  // namespace

void draw_glow(gfx::Batcher& batcher, gfx::ImageId brush, std::span<const StrokePoint> points, float dy,
               gfx::Color eraser_colour) {
  gfx::SpriteStyle halo{.xscale = kHaloScale, .yscale = kHaloScale};
  for (const auto& p : points) {
    const float x = static_cast<float>(p.xpos), y = static_cast<float>(p.ypos) - dy;
    if (p.col == 0) {
      batcher.fill_circle(x, y, kEraserRadius, eraser_colour);
    } else {
      halo.tint = gfx::Color::from_int(p.col);
      batcher.draw_image(brush, 0, x, y, halo);
    }
  }
  // The cores get a second pass of their own: in a single pass the halo of each point would tint
  // the white core of the point before it.
  const gfx::SpriteStyle core{.xscale = kCoreScale, .yscale = kCoreScale};
  for (const auto& p : points) {
    if (p.col != 0)
      batcher.draw_image(brush, 0, static_cast<float>(p.xpos), static_cast<float>(p.ypos) - dy, core);
  }
}

GlowCanvas::GlowCanvas(gfx::Batcher& batcher, int width, int height, Maker make)
    : batcher_(batcher), width_(width), height_(height), make_(std::move(make)) {
  if (!make_) make_ = [this](int w, int h) { return batcher_.create_canvas(w, h); };
  // A failure here is not final: canvas_ stays none and the next add(), draw() or ready() tries
  // again.
  ensure();
}

GlowCanvas::~GlowCanvas() {
  release();
}

bool GlowCanvas::ready() {
  return ensure();
}

bool GlowCanvas::ensure() {
  if (canvas_.is_none()) {
    canvas_ = make_(width_, height_);
    if (canvas_.is_none()) return false;
    redraw();
  } else if (!batcher_.canvas_exists(canvas_)) {
    eng::log_line("draw neon: the board's canvas was lost; drawing it again");
    redraw();
  }
  return true;
}

void GlowCanvas::redraw() {
  IntoCanvas into(batcher_, canvas_);
  batcher_.clear(gfx::kBlack);
  if (!base_.rgba.empty()) {
    auto& images = batcher_.images();
    const gfx::ImageId copy = images.from_pixels(base_);
    // Replace puts the saved pixels down as they are instead of blending them over the black.
    batcher_.set_blend(gfx::Blend::Replace);
    batcher_.draw_image(copy, 0, 0, 0);
    batcher_.set_blend(gfx::Blend::Normal);
    // The queued draw still refers to the copy, so it has to go out before the image is removed.
    batcher_.flush();
    images.remove(copy);
  }
  for (auto& mark : marks_) {
    mark(batcher_);
    // A mark may leave another blend mode behind; each one must start from Normal, as it did in
    // add().
    batcher_.set_blend(gfx::Blend::Normal);
  }
}

bool GlowCanvas::add(Mark mark, size_t weight) {
  if (!ensure()) return false;
  {
    // The inner block gives the frame its target back before the canvas is read below.
    IntoCanvas into(batcher_, canvas_);
    mark(batcher_);
  }
  marks_.push_back(std::move(mark));
  weight_ += weight;
  // With 99,990 held, a mark of weight 20 makes 100,010: the pixels become the new base_, and the
  // list and its weight start again from nothing.
  if (weight_ >= kMarksWeight) {
    base_ = batcher_.read_canvas(canvas_);
    marks_.clear();
    weight_ = 0;
  }
  return true;
}

void GlowCanvas::clear() {
  marks_.clear();
  weight_ = 0;
  base_ = {};
  // The records are already empty here, so the redraw inside ensure() yields plain black.
  if (canvas_.is_none() || !batcher_.canvas_exists(canvas_)) {
    ensure();
    return;
  }
  IntoCanvas into(batcher_, canvas_);
  batcher_.clear(gfx::kBlack);
}

void GlowCanvas::draw(float x, float y) {
  if (!ensure()) return;
  const gfx::Blend before = batcher_.blend();
  batcher_.set_blend(gfx::Blend::Screen);
  batcher_.draw_canvas(canvas_, x, y);
  batcher_.set_blend(before);
}

void GlowCanvas::release() {
  marks_.clear();
  weight_ = 0;
  base_ = {};
  if (!canvas_.is_none()) batcher_.free_canvas(canvas_);
  canvas_ = gfx::CanvasId::none();
}

gfx::Pixels GlowCanvas::pixels() {
  if (!ensure()) return {};
  return batcher_.read_canvas(canvas_);
}
