/*
 * Checks the pure view calculations with plain numbers and no running game: fitting a display
 * around the design area, the older width rule, and the bands on tall screens. Each function
 * returns an empty result when it has nothing to give.
 */
#include "core/view_math.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  double w, h;
  double delta_w, delta_h, width, height;
};

// For 1080 x 2340 the scale is 1080 / 576 = 1.875, so the height is 2340 / 1.875 = 1248 and the
// offset (1024 - 1248) / 2 = -112. Offsets are never positive, or part of the design area would be
// cut off.
TEST(FitView, EveryAspectRatioKeepsTheDesignAreaVisible) {
  const FitCase cases[] = {
      {576, 1024, 0, 0, 576, 1024},                                               // the design shape itself
      {1152, 2048, 0, 0, 576, 1024},                                              // the same shape, larger
      {768, 1024, -96, 0, 768, 1024},                                             // 3 : 4 tablet: wider
      {1080, 2340, 0, -112, 576, 1248},                                           // a tall phone
      {1920, 1080, (576 - 1820.4444444444443) / 2, 0, 1820.4444444444443, 1024},  // landscape
  };
  for (auto& c : cases) {
    auto v = fit_view(c.w, c.h, 576, 1024);
    ASSERT_TRUE(v) << c.w << "x" << c.h;
    EXPECT_NEAR(v->width, c.width, 1e-6) << c.w << "x" << c.h;
    EXPECT_NEAR(v->height, c.height, 1e-6) << c.w << "x" << c.h;
    EXPECT_NEAR(v->delta_w, c.delta_w, 1e-6) << c.w << "x" << c.h;
    EXPECT_NEAR(v->delta_h, c.delta_h, 1e-6) << c.w << "x" << c.h;
    EXPECT_LE(v->delta_w, 0);
    EXPECT_LE(v->delta_h, 0);
  }
  EXPECT_FALSE(fit_view(0, 0, 576, 1024));
  // A height below one pixel is refused just like zero.
  EXPECT_FALSE(fit_view(576, 0.5, 576, 1024));
}

TEST(LegacyView, AtLeastTheMinimumWidthRatio) {
  // 1080 / 2340 is about 0.46, below the minimum ratio, so the minimum decides the width.
  auto tall = legacy_view(1080, 2340, 576, 1024);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->width, 575);  // ceil(1024 * 0.5615234375)
  EXPECT_EQ(tall->x, 0);
  auto wide = legacy_view(768, 1024, 576, 1024);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 768);
  EXPECT_EQ(wide->x, -96);
  EXPECT_FALSE(legacy_view(0, 0, 576, 1024));
}

TEST(Letterbox, OnlyForScreensTallerThanTheLimit) {
  EXPECT_FALSE(letterbox(576, 1024, 576, 1024));  // 1.777... is not above 1.78
  // The ratio 2 exceeds 1.78, so 1780 of 2000 pixels stay for the picture and each band gets 110.
  auto b = letterbox(1000, 2000, 576, 1024);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->band, (2000 - 1780) / 2.0);
  EXPECT_DOUBLE_EQ(b->camera_w, 1024 / 1.78);
  EXPECT_DOUBLE_EQ(b->camera_x, (576 - 1024 / 1.78) / 2);
}

}  // namespace
