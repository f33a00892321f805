#pragma once
// The screen of a real run: the gfx Display (window or off-screen context), its image store and the
// sprite batcher, drawn through the scene's views.
#include <memory>
#include <string>

#include "engine/app/options.h"
#include "engine/app/screen.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/display.h"
#include "engine/gfx/image.h"

namespace eng {

class GfxScreen : public Screen {
 public:
  // Null (and the reason in *error) when no display can be opened. Headless runs ask SDL for its
  // off-screen driver unless SDL_VIDEODRIVER says otherwise.
  static std::unique_ptr<GfxScreen> open(const Options& options, std::string* error);
  ~GfxScreen() override;

  int width() const override { return display_->width(); }
  int height() const override { return display_->height(); }
  void resize(int w, int h) override;
  void begin_frame() override;
  void begin_view(const View& view) override;
  void begin_overlay() override;
  void end_draw() override;
  bool save_screenshot(const std::string& path) override;
  void present() override;
  void draw_image(const Entity& e) override;
  int image_frames(const Entity& e) override;

  gfx::Display* display() override { return display_.get(); }
  gfx::ImageStore* images() override { return images_.get(); }
  gfx::Batcher* batcher() override { return batcher_.get(); }

 private:
  GfxScreen() = default;
  // Destroyed in reverse: batcher, images, then the display that owns the context.
  std::unique_ptr<gfx::Display> display_;
  std::unique_ptr<gfx::ImageStore> images_;
  std::unique_ptr<gfx::Batcher> batcher_;
  gfx::Color backdrop_ = gfx::kBlack;
};

}  // namespace eng
