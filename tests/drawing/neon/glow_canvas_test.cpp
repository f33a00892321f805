/*
 * Draws short glowing strokes on a 64 x 48 canvas and reads the pixels back to check colour,
 * erasing, clearing and recovery. The fixture makes one brush image, and stroke() wraps a list of
 * points as a drawing function that the canvas can run. Tests that lose the GL context compare the
 * pixels before and after, with ready() called in between to bring the canvas back.
 */
#include "drawing/neon/glow_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing/neon/board.h"
#include "tests/drawing/pixels.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace {
namespace gfx = eng::gfx;
using gfx::testing::GfxTest;
using gfx::testing::PixelNear;

class GlowCanvasTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // A soft white dab, full at the middle and gone at the rim, as the game's brush is.
    gfx::Pixels dab = solid(200, 200, 255, 255, 255);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        // The centre lies between pixels 99 and 100, so the dab is symmetric. Pixel (99, 99) is
        // about 0.7 away and gets alpha 253, while a corner is about 141 away, where 1 - d is
        // negative and has to be clamped to 0 before the cast.
        const double d = std::hypot(x - 99.5, y - 99.5) / 100;
        dab.rgba[static_cast<size_t>((y * 200 + x) * 4 + 3)] =
            static_cast<uint8_t>(255 * std::max(0.0, 1 - d));
      }
    brush = images->from_pixels(dab, gfx::ImageLoad{.center_origin = true});
  }

  // The points are captured by value because the mark can be run again long after the caller's
  // list is gone. The brush is read through the fixture, which outlives each test's local canvas.
  GlowCanvas::Mark stroke(std::vector<StrokePoint> points) {
    return [this, points](gfx::Batcher& b) { draw_glow(b, brush, points, 0, gfx::kBlack); };
  }

  gfx::ImageId brush;
};

TEST_F(GlowCanvasTest, AStrokeGlowsWhiteInTheMiddleAndInItsColourAround) {
  GlowCanvas canvas(*batcher, 64, 48);
  ASSERT_TRUE(canvas.ready());
  EXPECT_TRUE(PixelNear(canvas.pixels(), 30, 24, 0, 0, 0, 255)) << "a new board is opaque black";
  ASSERT_TRUE(
      canvas.add(stroke({{20, 24, rgb(254, 2, 0)}, {23, 24, rgb(254, 2, 0)}, {26, 24, rgb(254, 2, 0)}})));
  const gfx::Pixels px = canvas.pixels();
  const uint8_t* core = px.at(23, 24);
  EXPECT_GT(core[0], 240);
  EXPECT_GT(core[1], 150) << "the core is white-hot";
  // Seven pixels below the stroke's line, outside the white core. The limit is relative: a red of
  // 90 allows a green of at most 29.
  const uint8_t* halo = px.at(23, 31);
  EXPECT_GT(halo[0], 60) << "the halo is red";
  EXPECT_LT(halo[1], halo[0] / 3);
  EXPECT_TRUE(PixelNear(px, 50, 10, 0, 0, 0, 255)) << "far away the board stays dark";
}

TEST_F(GlowCanvasTest, AnEraserPointIsBlackAgainAndClearForgetsEverything) {
  GlowCanvas canvas(*batcher, 64, 48);
  ASSERT_TRUE(canvas.add(stroke({{30, 24, rgb(0, 255, 247)}})));
  // Colour 0 makes this an eraser point. It is still a mark of its own, so the count rises to 2
  // instead of dropping.
  ASSERT_TRUE(canvas.add(stroke({{30, 24, 0}})));
  EXPECT_TRUE(PixelNear(canvas.pixels(), 30, 24, 0, 0, 0, 255, 2));
  EXPECT_EQ(canvas.marks(), 2u);
  canvas.clear();
  EXPECT_EQ(canvas.marks(), 0u);
  EXPECT_TRUE(PixelNear(canvas.pixels(), 30, 24, 0, 0, 0, 255));
}

TEST_F(GlowCanvasTest, TheDrawingComesBackAfterALostContext) {
  GlowCanvas canvas(*batcher, 64, 48);
  ASSERT_TRUE(canvas.add(stroke({{10, 10, rgb(106, 255, 66)}, {40, 30, rgb(255, 0, 252)}})));
  const gfx::Pixels before = canvas.pixels();
  ASSERT_TRUE(display->recreate_context());
  // This has to be asked before ready(), which gives the canvas something to draw on again.
  EXPECT_FALSE(batcher->canvas_exists(canvas.canvas()));
  ASSERT_TRUE(canvas.ready());
  const gfx::Pixels after = canvas.pixels();
  EXPECT_LE(max_difference(after, before), 1);
}

TEST_F(GlowCanvasTest, HeavyMarksGiveWayToACopyThatAlsoComesBackAfterALoss) {
  GlowCanvas canvas(*batcher, 64, 48);
  ASSERT_TRUE(canvas.add(stroke({{10, 10, rgb(106, 255, 66)}}), 60000));
  // The second weight brings the total to 120000, and by then the list of marks has been emptied.
  ASSERT_TRUE(canvas.add(stroke({{40, 30, rgb(255, 0, 252)}}), 60000));
  EXPECT_EQ(canvas.marks(), 0u) << "the marks became a copy of the pixels";
  // Added after the copy, so the restored picture needs both the copied pixels and this mark on
  // top.
  ASSERT_TRUE(canvas.add(stroke({{30, 10, rgb(0, 255, 247)}})));
  const gfx::Pixels before = canvas.pixels();
  ASSERT_TRUE(display->recreate_context());
  ASSERT_TRUE(canvas.ready());
  const gfx::Pixels after = canvas.pixels();
  EXPECT_LE(max_difference(after, before), 1);
  EXPECT_GT(after.at(40, 30)[0], 240) << "a mark from before the copy";
}

TEST_F(GlowCanvasTest, WithoutACanvasAMarkIsRefusedUntilOneCanBeMade) {
  bool fail = true;
  // The flag is captured by reference, so clearing it later changes what the next attempt to make
  // a canvas returns.
  GlowCanvas canvas(*batcher, 64, 48, [&](int w, int h) {
    return fail ? gfx::CanvasId::none() : batcher->create_canvas(w, h);
  });
  EXPECT_FALSE(canvas.ready());
  EXPECT_FALSE(canvas.add(stroke({{10, 10, rgb(254, 255, 49)}})));
  EXPECT_EQ(canvas.marks(), 0u) << "a stroke that found no canvas stays with its owner";
  fail = false;
  // No ready() comes first: add() itself has to try again for a canvas.
  ASSERT_TRUE(canvas.add(stroke({{10, 10, rgb(254, 255, 49)}})));
  EXPECT_GT(canvas.pixels().at(10, 10)[0], 240);
}

}  // namespace
