#include "engine/gfx/batcher.h"

#include <gtest/gtest.h>

#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::GfxTest;
using testing::PixelNear;

class BatcherTest : public GfxTest {};

TEST_F(BatcherTest, SpriteLandsAtItsOriginOnTheFrame) {
  ImageLoad load;
  load.xorigin = 2;
  load.yorigin = 3;
  const ImageId red = images->from_pixels(solid(4, 6, 255, 0, 0), load, "red");
  batcher->clear(kBlack);
  batcher->draw_image(red, 0, 10, 20);
  batcher->flush();
  const Pixels frame = display->read_pixels();
  EXPECT_TRUE(PixelNear(frame, 8, 17, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 11, 22, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 7, 17, 0, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 12, 22, 0, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 8, 16, 0, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 8, 23, 0, 0, 0, 255));
}

}  // namespace
}  // namespace eng::gfx
