/*
 * Draws into offscreen canvases through the fixture's batcher and compares what comes back, pixel
 * by pixel. A canvas has to be made the target before drawing reaches it, and reset_target() sends
 * drawing back to the screen. Results are read straight from the canvas, from an image copied out
 * of it, from a saved PNG or from the display, which shows that the copies agree and that canvas
 * draws stay off the screen. The batcher keeps the target and the blend mode between calls, so the
 * order of calls matters in each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/batcher.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::GfxTest;
using testing::PixelNear;

class CanvasTest : public GfxTest {};

TEST_F(CanvasTest, ReadBackStartsAtTheTopLeftPixel) {
  const CanvasId canvas = batcher->create_canvas(5, 3);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->fill_rect({0, 0, 1, 1}, Color{255, 0, 0});
  // The marks sit in opposite corners of a canvas with unequal sides. A read-back flipped top to
  // bottom would put this blue pixel at (4, 0), which is why that corner is checked for black
  // below.
  batcher->fill_rect({4, 2, 1, 1}, Color{0, 0, 255});
  const Pixels p = batcher->read_canvas(canvas);
  ASSERT_EQ(p.width, 5);
  ASSERT_EQ(p.height, 3);
  EXPECT_TRUE(PixelNear(p, 0, 0, 255, 0, 0, 255, 0));
  EXPECT_TRUE(PixelNear(p, 4, 2, 0, 0, 255, 255, 0));
  EXPECT_TRUE(PixelNear(p, 4, 0, 0, 0, 0, 255, 0));
}

TEST_F(CanvasTest, LostCanvasIsReportedAndRemadeBeforeUse) {
  const CanvasId canvas = batcher->create_canvas(4, 4);
  batcher->set_target(canvas);
  batcher->clear(kWhite);
  batcher->reset_target();
  EXPECT_TRUE(batcher->canvas_exists(canvas));

  // The id outlives the loss. Until the canvas is made the target again, a read gives empty Pixels
  // and a conversion gives the none id.
  batcher->lose_canvas(canvas);
  EXPECT_FALSE(batcher->canvas_exists(canvas));
  EXPECT_TRUE(batcher->read_canvas(canvas).empty());
  EXPECT_TRUE(batcher->canvas_to_image(canvas).is_none());

  // Targeting the lost canvas is what remakes it, under the same id and in its old size.
  batcher->set_target(canvas);
  EXPECT_TRUE(batcher->canvas_exists(canvas));
  Pixels p = batcher->read_canvas(canvas);
  ASSERT_EQ(p.width, 4);
  EXPECT_TRUE(PixelNear(p, 1, 1, 0, 0, 0, 0, 0))
      << "a remade canvas starts transparent, not with stale memory";
  batcher->fill_rect({0, 0, 2, 2}, Color{0, 255, 0});
  p = batcher->read_canvas(canvas);
  EXPECT_TRUE(PixelNear(p, 1, 1, 0, 255, 0, 255));

  batcher->free_canvas(canvas);
  EXPECT_FALSE(batcher->canvas_exists(canvas));
  EXPECT_FALSE(batcher->canvas_exists(CanvasId::none()));
  // A refused size is reported through the none id: a zero side is refused, and so is a height of
  // 1 << 20, or 1048576.
  EXPECT_TRUE(batcher->create_canvas(0, 10).is_none());
  EXPECT_TRUE(batcher->create_canvas(10, 1 << 20).is_none());
}

TEST_F(CanvasTest, CanvasLostWhileItIsTheTargetKeepsTheDrawsOffTheScreen) {
  // The screen gets a known black first, so a red rectangle that leaked onto it would show at (2,
  // 2).
  batcher->clear(kBlack);
  const CanvasId canvas = batcher->create_canvas(4, 4);
  batcher->set_target(canvas);
  batcher->clear(kWhite);
  batcher->lose_canvas(canvas);
  // There is no new set_target() after the loss, so drawing and flushing alone have to bring the
  // canvas back.
  batcher->fill_rect({0, 0, 4, 4}, Color{255, 0, 0});
  batcher->flush();
  EXPECT_TRUE(batcher->canvas_exists(canvas));
  EXPECT_TRUE(PixelNear(batcher->read_canvas(canvas), 2, 2, 255, 0, 0, 255));
  batcher->reset_target();
  EXPECT_TRUE(PixelNear(display->read_pixels(), 2, 2, 0, 0, 0, 255));
}

TEST_F(CanvasTest, CanvasBecomesAnImageThatDrawsAndHitTests) {
  const CanvasId canvas = batcher->create_canvas(8, 8);
  batcher->set_target(canvas);
  // Alpha 0 leaves the canvas transparent, so after the next fill only columns 0 to 3 are opaque.
  batcher->clear(kBlack, 0);
  batcher->fill_rect({0, 0, 4, 8}, Color{255, 128, 0});
  const ImageId image = batcher->canvas_to_image(canvas, ImageLoad{.center_origin = true}, "spr_canvas");
  batcher->clear(kWhite);  // the image is a copy: later canvas drawing does not change it
  batcher->reset_target();
  ASSERT_TRUE(images->exists(image));
  EXPECT_EQ(images->frame_width(image), 8);
  // The centred origin of an 8 x 8 image is (4, 4): local x -2 is column 2, in the opaque half,
  // and local x 2 is column 6, in the clear one.
  EXPECT_TRUE(images->hit_test(image, 0, -2, 0));
  EXPECT_FALSE(images->hit_test(image, 0, 2, 0));
  EXPECT_EQ(images->bbox(image), (BoundingBox{0, 0, 3, 7}));

  batcher->clear(Color{0, 0, 255});
  batcher->draw_image(image, 0, 20, 20);
  batcher->flush();
  const Pixels frame = display->read_pixels();
  // With its origin at (20, 20) the image covers 16 to 23 on both axes. Screen x 16 is image
  // column 0, and x 21 is column 5, which is transparent.
  EXPECT_TRUE(PixelNear(frame, 16, 16, 255, 128, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 21, 16, 0, 0, 255, 255)) << "the transparent half shows what is behind";
}

TEST_F(CanvasTest, SavedPngMatchesTheReadBack) {
  const CanvasId canvas = batcher->create_canvas(6, 4);
  batcher->set_target(canvas);
  batcher->clear(Color{10, 20, 30});
  batcher->fill_circle(3, 2, 2, Color{200, 100, 0}, 0.5f);
  // The process id in the name keeps test runs going on at the same time from sharing a file.
  const auto file =
      std::filesystem::temp_directory_path() / ("gfx_canvas_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(batcher->save_canvas_png(canvas, file.string(), &error)) << error;
  Pixels loaded;
  ASSERT_TRUE(load_png(file.string(), &loaded, &error)) << error;
  // The bytes are compared without tolerance, since PNG is lossless and both paths start from the
  // same canvas.
  EXPECT_EQ(loaded.rgba, batcher->read_canvas(canvas).rgba);
  std::filesystem::remove(file);
  EXPECT_FALSE(batcher->save_canvas_png(CanvasId{999}, file.string(), &error));
}

// The neon board's commit: copy the old picture in with replace, add marks, turn it into a new image.
TEST_F(CanvasTest, CommitLoopKeepsEarlierMarks) {
  ImageId picture = ImageId::none();
  for (int step = 0; step < 3; ++step) {
    const CanvasId canvas = batcher->create_canvas(12, 4);
    batcher->set_target(canvas);
    batcher->clear(kBlack);
    if (!picture.is_none()) {
      batcher->set_blend(Blend::Replace);
      batcher->draw_image(picture, 0, 0, 0);
      // The blend mode stays set until it is changed, so it goes back to Normal before the mark is
      // drawn.
      batcher->set_blend(Blend::Normal);
    }
    // Steps 0, 1 and 2 fill columns 0 to 3, 4 to 7 and 8 to 11. The probes at x 1, 5 and 9
    // therefore find one mark from each step.
    batcher->fill_rect({float(step * 4), 0, 4, 4}, Color{255, 255, 255});
    const ImageId next = batcher->canvas_to_image(canvas);
    batcher->free_canvas(canvas);
    // The old picture may go only after it was drawn into the canvas and copied on into the new
    // image. In the first step it is the none id, which remove() has to accept.
    images->remove(picture);
    picture = next;
  }
  const Pixels p = images->read_frame(picture, 0);
  for (int x : {1, 5, 9}) EXPECT_TRUE(PixelNear(p, x, 2, 255, 255, 255, 255)) << x;
}

}  // namespace
}  // namespace eng::gfx
