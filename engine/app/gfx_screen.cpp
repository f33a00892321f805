/*
 * Turns the frame loop's drawing calls into work for a sprite batcher on one display. open()
 * builds the display, then the image store, then the batcher that uses both, and hands out a
 * screen only when the display exists. A frame starts with begin_frame, which clears to the
 * backdrop; begin_view or begin_overlay then picks the coordinates for the sprites that follow,
 * and end_draw flushes them before present shows the result.
 */
#include "engine/app/gfx_screen.h"

#include <cmath>
#include <cstdlib>

#include "engine/app/entity.h"
#include "engine/io/log.h"

namespace eng {

std::unique_ptr<GfxScreen> GfxScreen::open(const Options& options, std::string* error) {
  gfx::DisplayOptions d;
  d.width = options.display_w;
  d.height = options.display_h;
  d.headless = options.headless;
  d.fullscreen = options.fullscreen;
  d.vsync = !options.headless;
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<GfxScreen> screen(new GfxScreen());
  screen->display_ = gfx::Display::create(d, error);
  if (!screen->display_) return nullptr;
  screen->images_ = std::make_unique<gfx::ImageStore>();
  if (!options.data_dir.empty()) screen->images_->set_data_dir(options.data_dir);
  screen->batcher_ = std::make_unique<gfx::Batcher>(*screen->display_, *screen->images_);
  // Each cast keeps the low 8 bits: 0x123456 gives 0x12, then 0x1234 cut to 0x34, then 0x56.
  screen->backdrop_ =
      gfx::Color{static_cast<uint8_t>(options.backdrop >> 16), static_cast<uint8_t>(options.backdrop >> 8),
                 static_cast<uint8_t>(options.backdrop)};
  return screen;
}

GfxScreen::~GfxScreen() {
  batcher_.reset();
  images_.reset();
  display_.reset();
}

void GfxScreen::resize(int w, int h) {
  if (w != display_->width() || h != display_->height()) display_->resize(w, h);
}

void GfxScreen::begin_frame() {
  batcher_->begin_frame();
  batcher_->clear(backdrop_);
}

void GfxScreen::begin_view(const View& v) {
  batcher_->set_view(gfx::View{{float(v.camera.x), float(v.camera.y), float(v.camera.w), float(v.camera.h)},
                               {float(v.port.x), float(v.port.y), float(v.port.w), float(v.port.h)}});
}

void GfxScreen::begin_overlay() {
  batcher_->set_view(gfx::View::identity(float(display_->width()), float(display_->height())));
}

void GfxScreen::end_draw() { batcher_->flush(); }

bool GfxScreen::save_screenshot(const std::string& path) {
  // Sprites still waiting in the batcher must be drawn first, or the picture would lack them.
  batcher_->flush();
  std::string error;
  if (display_->save_screenshot(path, &error)) return true;
  log_line("screenshot " + path + ": " + error);
  return false;
}

void GfxScreen::present() { display_->present(); }

void GfxScreen::draw_image(const Entity& e) {
  gfx::SpriteStyle style;
  style.xscale = float(e.image_xscale);
  style.yscale = float(e.image_yscale);
  style.angle = float(e.image_angle);
  style.tint = gfx::Color::from_int(e.image_blend);
  style.alpha = float(e.image_alpha);
  // Floor rounds down below zero too: 2.7 picks frame 2 and -0.5 picks -1, where a bare cast would
  // give 0.
  batcher_->draw_image(e.image.picture, int(std::floor(e.image_index)), float(e.x), float(e.y), style);
}

int GfxScreen::image_frames(const Entity& e) { return images_->frame_count(e.image.picture); }

}  // namespace eng
