/*
 * Checks the packed form of colours and the display's handling of its frame: resizing, reading
 * back, screenshots and the loss of the GL context. The display tests draw through the fixture's
 * batcher and flush before they read pixels. After a resize or a new context they call
 * begin_frame() again before drawing.
 */
#include "engine/gfx/display.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/batcher.h"
#include "engine/gfx/color.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::GfxTest;
using testing::PixelNear;

TEST(ColorTest, IntegerFormKeepsRedInTheLowBits) {
  struct Case {
    uint32_t packed;
    Color color;
  };
  // Each pair is checked in both directions. 0x123456 splits into red 0x56 from the low byte,
  // green 0x34 and blue 0x12.
  for (const Case& c :
       {Case{16777215, kWhite}, Case{0, kBlack}, Case{0x0000ff, {255, 0, 0}}, Case{0x00ff00, {0, 255, 0}},
        Case{0xff0000, {0, 0, 255}}, Case{0x123456, {0x56, 0x34, 0x12}}}) {
    EXPECT_EQ(Color::from_int(c.packed), c.color) << c.packed;
    EXPECT_EQ(c.color.to_int(), c.packed);
  }
  EXPECT_EQ(Color::from_int(0xff000000u | 0x0000ff), (Color{255, 0, 0})) << "bits above 23 are ignored";
  EXPECT_EQ(color_from_hsv(0, 255, 255), (Color{255, 0, 0}));
  EXPECT_EQ(color_from_hsv(0, 0, 255), kWhite);
  // Hue runs over 256 steps and wraps, so 256 is the same red as 0.
  EXPECT_EQ(color_from_hsv(256, 255, 255), color_from_hsv(0, 255, 255));
  // A third of the hue circle is 256 / 3 = 85.33, so 85 is close to pure green but not exactly it,
  // and only bounds are checked.
  const Color greenish = color_from_hsv(85, 255, 255);
  EXPECT_GT(greenish.g, 250);
  EXPECT_LT(greenish.r, 10);
}

class DisplayTest : public GfxTest {};

TEST_F(DisplayTest, ResizeChangesTheFrameAndScreenshotsMatchIt) {
  EXPECT_EQ(display->width(), 64);
  EXPECT_EQ(display->height(), 48);
  display->resize(30, 50);
  EXPECT_EQ(display->width(), 30);
  EXPECT_EQ(display->height(), 50);
  // SetUp() began a frame while the display was still 64 x 48, so a new one is begun for the new
  // size.
  batcher->begin_frame();
  batcher->clear(Color{0, 0, 255});
  // (29, 49) is the last pixel of a 30 x 50 frame. It lies below the old height of 48, so it also
  // shows that the drawing area grew.
  batcher->fill_rect({29, 49, 1, 1}, Color{255, 0, 0});
  batcher->flush();
  // Read before present(); the screenshot is saved after it and still has to match these bytes
  // exactly.
  const Pixels frame = display->read_pixels();
  ASSERT_EQ(frame.width, 30);
  ASSERT_EQ(frame.height, 50);
  EXPECT_TRUE(PixelNear(frame, 29, 49, 255, 0, 0, 255, 0));
  EXPECT_TRUE(PixelNear(frame, 0, 0, 0, 0, 255, 255, 0));
  display->present();

  const auto file =
      std::filesystem::temp_directory_path() / ("gfx_shot_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(display->save_screenshot(file.string(), &error)) << error;
  Pixels loaded;
  ASSERT_TRUE(load_png(file.string(), &loaded, &error)) << error;
  EXPECT_EQ(loaded.rgba, frame.rgba);
  std::filesystem::remove(file);
  // A folder that is not there is not made: the save fails.
  const auto missing = std::filesystem::temp_directory_path() / ("gfx_no_folder_" + std::to_string(::getpid()));
  // A folder left by an earlier run with the same process id would let the save succeed.
  std::filesystem::remove_all(missing);
  EXPECT_FALSE(display->save_screenshot((missing / "shot.png").string(), &error));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DisplayTest, ImagesAndShadersComeBackAfterALostContext) {
  // This image was made from memory, so there is no file it could be read from again after the
  // context is lost.
  const ImageId red = images->from_pixels(solid(4, 4, 255, 0, 0));
  const std::string green = R"(#version 300 es
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(0.0, 1.0, 0.0, 1.0); }
)";
  ASSERT_TRUE(batcher->register_shader("green", green));
  const CanvasId canvas = batcher->create_canvas(4, 4);

  // Images, shaders and the built-in font have to work again without being registered anew, while
  // a canvas loses its contents and reports that it no longer exists.
  ASSERT_TRUE(display->recreate_context());
  EXPECT_FALSE(batcher->canvas_exists(canvas));

  batcher->begin_frame();
  batcher->clear(kBlack);
  batcher->draw_image(red, 0, 0, 0);
  batcher->set_shader("green");
  // The fill is white, so green at (11, 1) can come only from the restored shader.
  batcher->fill_rect({10, 0, 4, 4}, kWhite);
  batcher->reset_shader();
  batcher->draw_text(batcher->default_font(), "I", 20, 0);
  batcher->flush();
  const Pixels frame = display->read_pixels();
  EXPECT_TRUE(PixelNear(frame, 1, 1, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 11, 1, 0, 255, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 21, 2, 255, 255, 255, 255));
}

}  // namespace
}  // namespace eng::gfx
