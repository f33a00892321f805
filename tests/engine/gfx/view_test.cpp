/*
 * Checks how a view maps between a camera rectangle in the scene and a port rectangle in the
 * window, first as plain arithmetic and then through drawn pixels. The mapping tests build a view,
 * push points through it in both directions and compare them with positions worked out by hand.
 * The drawing tests set a view on the batcher, fill rectangles in scene units, flush, and read the
 * window back. Flushing has to come before reading, and the pixels checked sit on either side of
 * an edge so that a shift of one pixel shows.
 */
#include "engine/gfx/view.h"

#include <gtest/gtest.h>

#include "engine/gfx/batcher.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::ExpectPixels;

// The portrait design area of the phone's scenes, widened or lengthened to the window's shape by the
// caller; the view maps whatever rectangle it is given.
View fitted(float scene_w, float scene_h, float win_w, float win_h) {
  // Keeps the whole design area visible and grows the camera along one axis. For 576 x 1024 in a
  // 1080 x 2340 window the ratio 0.46 is below 0.5625, so the width stays 576 and the height
  // becomes 576 / 0.4615 = 1248. The camera then starts at y = (1024 - 1248) / 2 = -112, and at
  // 1.875 pixels per unit the design area begins 210 pixels down.
  const float display_ratio = win_w / win_h, design_ratio = scene_w / scene_h;
  float vw = scene_w, vh = scene_w / display_ratio;
  if (display_ratio > design_ratio) vw = display_ratio * scene_h, vh = scene_h;
  return View{{(scene_w - vw) / 2, (scene_h - vh) / 2, vw, vh}, {0, 0, win_w, win_h}};
}

struct MappingCase {
  float win_w, win_h;
  Vec2 design_top_left;  // where the design area's corner lands in the window
};

class ViewMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ViewMappingTest, DesignAreaStaysCentredAndMappingRoundTrips) {
  const MappingCase& c = GetParam();
  const View view = fitted(576, 1024, c.win_w, c.win_h);
  const Vec2 corner = view.scene_to_window({0, 0});
  EXPECT_NEAR(corner.x, c.design_top_left.x, 0.01);
  EXPECT_NEAR(corner.y, c.design_top_left.y, 0.01);
  // The opposite corner must be inset by the same amount, which proves both the centring and the
  // scale; the first corner alone would not show a wrong scale.
  const Vec2 far = view.scene_to_window({576, 1024});
  EXPECT_NEAR(far.x, c.win_w - c.design_top_left.x, 0.01);
  EXPECT_NEAR(far.y, c.win_h - c.design_top_left.y, 0.01);
  // The round trip starts from window points, including both extreme corners, because touches
  // arrive in window pixels.
  for (Vec2 touch : {Vec2{0, 0}, Vec2{c.win_w / 3, c.win_h / 5}, Vec2{c.win_w, c.win_h}}) {
    const Vec2 back = view.scene_to_window(view.window_to_scene(touch));
    EXPECT_NEAR(back.x, touch.x, 0.01);
    EXPECT_NEAR(back.y, touch.y, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ViewMappingTest,
                         ::testing::Values(MappingCase{576, 1024, {0, 0}},     // same shape
                                           MappingCase{1152, 2048, {0, 0}},    // same shape, larger
                                           MappingCase{1080, 2340, {0, 210}},  // taller: room above and below
                                           MappingCase{768, 1024, {96, 0}}));  // wider: room at the sides

TEST(ViewMapping, PortOffsetAndStretch) {
  // The two axes scale differently: 200 / 50 = 4 across and 100 / 100 = 1 down. So x = 125 lands
  // at 10 + 25 * 4 = 110 and y = 250 at 20 + 50 = 70.
  const View view{{100, 200, 50, 100}, {10, 20, 200, 100}};
  const Vec2 w = view.scene_to_window({125, 250});
  EXPECT_FLOAT_EQ(w.x, 110);
  EXPECT_FLOAT_EQ(w.y, 70);
  const Vec2 s = view.window_to_scene({10, 120});
  EXPECT_FLOAT_EQ(s.x, 100);
  EXPECT_FLOAT_EQ(s.y, 300);
  EXPECT_TRUE(view.port_contains({10, 20}));
  // The right edge is outside the port: it starts at 10 and is 200 wide, so x = 210 already
  // belongs to whatever lies beside it.
  EXPECT_FALSE(view.port_contains({210, 20}));
  const View gui = View::gui(576, 1024, 1152, 2048);
  EXPECT_FLOAT_EQ(gui.scene_to_window({288, 1024}).x, 576);
  EXPECT_FLOAT_EQ(gui.window_to_scene({1152, 1024}).y, 512);
}

class ViewDrawTest : public testing::GfxTest {};

// A wider window (64 x 48 for a 32 x 48 design): the design area is drawn centred, the overlay after it
// in window pixels.
TEST_F(ViewDrawTest, WorldThroughTheViewThenOverlayInWindowPixels) {
  // The window is wider than the design, so the camera is 64 units wide and starts at (32 - 64) /
  // 2 = -16. One unit is one pixel, and scene x = 0 falls on window column 16.
  const View view = fitted(32, 48, 64, 48);
  EXPECT_FLOAT_EQ(view.camera.x, -16);
  batcher->clear(kBlack);
  batcher->set_view(view);
  batcher->fill_rect({0, 0, 32, 48}, Color{0, 0, 255});
  batcher->fill_rect({0, 0, 2, 2}, Color{255, 0, 0});
  // The same rectangle as the red one now lands in the window's corner instead of at column 16, so
  // the switch must affect later fills and leave the earlier ones where they were.
  batcher->set_identity_view();
  batcher->fill_rect({0, 0, 2, 2}, Color{0, 255, 0});
  batcher->flush();
  const Pixels p = display->read_pixels();
  ExpectPixels(p, {
                      {16, 0, 255, 0, 0, 255},
                      {15, 10, 0, 0, 0, 255},
                      {47, 47, 0, 0, 255, 255},
                      {48, 47, 0, 0, 0, 255},
                      {0, 0, 0, 255, 0, 255},
                  });
}

TEST_F(ViewDrawTest, SeveralViewsInOneFrame) {
  batcher->clear(kBlack);
  // Ten units stretch over 32 x 48 pixels, so the 5 x 5 square covers 16 x 24 of them. Its last
  // white pixel is (15, 23) on the left and (47, 23) on the right.
  const View left{{0, 0, 10, 10}, {0, 0, 32, 48}};
  const View right{{0, 0, 10, 10}, {32, 0, 32, 48}};
  for (const View& v : {left, right}) {
    // The view changes twice before the single flush, so a fill has to keep the view that was set
    // when it was issued.
    batcher->set_view(v);
    batcher->fill_rect({0, 0, 5, 5}, kWhite);
  }
  batcher->flush();
  const Pixels p = display->read_pixels();
  ExpectPixels(p, {
                      {15, 23, 255, 255, 255, 255},
                      {16, 24, 0, 0, 0, 255},
                      {47, 23, 255, 255, 255, 255},
                      {48, 23, 0, 0, 0, 255},
                  });
}

}  // namespace
}  // namespace eng::gfx
