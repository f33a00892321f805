/*
 * Draws small scenes through the batcher and compares the pixels read back, from the display or
 * from a canvas, with values worked out by hand. Draws are queued with the blend, clip, shader and
 * view in force at the time, and reach the target on a flush or when a canvas is read. The tests
 * cover sprites, shapes, raw triangles, blend formulas and custom shaders, and one counts how many
 * draw calls a run of sprites turns into. Most scenes start from a black clear, so an untouched
 * pixel reads as opaque black.
 */
#include "engine/gfx/batcher.h"

#include <gtest/gtest.h>

#include "engine/gfx/shaders.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::ExpectPixels;
using testing::GfxTest;
using testing::PixelNear;

class BatcherTest : public GfxTest {};

TEST_F(BatcherTest, SpriteLandsAtItsOriginOnTheFrame) {
  ImageLoad load;
  // The origin is the point of the image that lands on the draw position: a 4 by 6 image with
  // origin (2, 3) drawn at (10, 20) covers x 8 to 11 and y 17 to 22. The pixels checked are two
  // opposite corners and their neighbours just outside.
  load.xorigin = 2;
  load.yorigin = 3;
  const ImageId red = images->from_pixels(solid(4, 6, 255, 0, 0), load, "red");
  batcher->clear(kBlack);
  batcher->draw_image(red, 0, 10, 20);
  batcher->flush();
  const Pixels frame = display->read_pixels();
  ExpectPixels(frame, {
                          {8, 17, 255, 0, 0, 255},
                          {11, 22, 255, 0, 0, 255},
                          {7, 17, 0, 0, 0, 255},
                          {12, 22, 0, 0, 0, 255},
                          {8, 16, 0, 0, 0, 255},
                          {8, 23, 0, 0, 0, 255},
                      });
}

// One row of the blend table: a solid sprite drawn over a solid opaque background. The image's
// alpha and the draw's opacity are kept apart because both feed the formula by different routes
// and must give the same result, as the two "normal half" rows show.
struct BlendCase {
  const char* name;
  Blend blend;
  Color dst;
  Color src;
  uint8_t src_alpha;  // of the image's pixels
  float opacity;      // of the draw
  int r, g, b, a;     // expected, straight alpha
};

// Joins the graphics fixture with a parameter, so that each row runs as a test of its own with a
// fresh fixture.
class BlendTest : public GfxTest, public ::testing::WithParamInterface<BlendCase> {};

// Examples of the expected values: additive at half opacity gives 100 + 200 * 0.5 = 200 in red,
// multiply gives 200 * 128 / 255 = 100, and screen gives 51 + 128 - 51 * 128 / 255 = 153. Replace
// copies the source's alpha too, so the canvas reads back 128 instead of staying opaque.
TEST_P(BlendTest, CanvasReadsBackTheFormula) {
  const BlendCase& c = GetParam();
  const ImageId src = images->from_pixels(solid(4, 4, c.src.r, c.src.g, c.src.b, c.src_alpha));
  const CanvasId canvas = batcher->create_canvas(8, 8);
  batcher->set_target(canvas);
  batcher->clear(c.dst);
  batcher->set_blend(c.blend);
  SpriteStyle style;
  style.alpha = c.opacity;
  // The sprite covers 2 to 5 on both axes, so (3, 3) lies inside it and (0, 0) shows the untouched
  // background.
  batcher->draw_image(src, 0, 2, 2, style);
  const Pixels p = batcher->read_canvas(canvas);
  EXPECT_TRUE(PixelNear(p, 3, 3, c.r, c.g, c.b, c.a)) << c.name;
  EXPECT_TRUE(PixelNear(p, 0, 0, c.dst.r, c.dst.g, c.dst.b, 255)) << c.name << ": outside the sprite";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(
        BlendCase{"normal opaque", Blend::Normal, {0, 0, 255}, {255, 0, 0}, 255, 1, 255, 0, 0, 255},
        BlendCase{"normal half image", Blend::Normal, {0, 0, 255}, {255, 0, 0}, 128, 1, 128, 0, 127, 255},
        BlendCase{
            "normal half opacity", Blend::Normal, {0, 0, 255}, {255, 0, 0}, 255, 0.5f, 128, 0, 127, 255},
        BlendCase{"additive", Blend::Additive, {100, 50, 200}, {100, 100, 100}, 255, 1, 200, 150, 255, 255},
        BlendCase{
            "additive half", Blend::Additive, {100, 50, 0}, {200, 200, 200}, 255, 0.5f, 200, 150, 100, 255},
        BlendCase{"multiply", Blend::Multiply, {200, 100, 50}, {128, 255, 0}, 255, 1, 100, 100, 0, 255},
        BlendCase{"multiply transparent keeps",
                  Blend::Multiply,
                  {200, 100, 50},
                  {0, 0, 0},
                  0,
                  1,
                  200,
                  100,
                  50,
                  255},
        BlendCase{"screen", Blend::Screen, {51, 102, 153}, {128, 128, 128}, 255, 1, 153, 178, 204, 255},
        BlendCase{"screen black keeps", Blend::Screen, {51, 102, 153}, {0, 0, 0}, 255, 1, 51, 102, 153, 255},
        BlendCase{
            "replace writes alpha", Blend::Replace, {0, 0, 255}, {255, 128, 0}, 128, 1, 255, 128, 0, 128}),
    [](const auto& info) {
      // GoogleTest does not accept spaces in test names, so "normal half image" becomes
      // "normal_half_image". Names must still differ after this change. The cast matters because
      // isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(BatcherTest, InterleavedImagesInOneCallEachShowTheirOwnPixels) {
  // Ten images are more than the eight textures one call can sample, so the batch has to split
  // partway, and each sprite must still find its own texture. The colours tell them apart: image 3
  // is (75, 180, 7) and appears at x = 6 and, in the second round, at x = 26.
  std::vector<ImageId> ids;
  for (int i = 0; i < 10; ++i)
    ids.push_back(images->from_pixels(solid(2, 2, uint8_t(25 * i), uint8_t(255 - 25 * i), 7)));
  const CanvasId canvas = batcher->create_canvas(40, 2);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 10; ++i)
      batcher->draw_image(ids[static_cast<size_t>(i)], 0, float(i * 2 + round * 20), 0);
  const Pixels p = batcher->read_canvas(canvas);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 10; ++i)
      EXPECT_TRUE(PixelNear(p, i * 2 + round * 20, 1, 25 * i, 255 - 25 * i, 7, 255))
          << i << " in round " << round;
}

TEST_F(BatcherTest, TintMultipliesAndOpacityFades) {
  const ImageId white = images->from_pixels(solid(4, 4, 255, 255, 255));
  const CanvasId canvas = batcher->create_canvas(8, 8);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  // Tint multiplies each channel, so white turns into the tint itself. The second sprite keeps the
  // tint and adds half opacity over black, which halves it to (128, 64, 0).
  SpriteStyle style;
  style.tint = Color{255, 128, 0};
  batcher->draw_image(white, 0, 0, 0, style);
  style.alpha = 0.5f;
  batcher->draw_image(white, 0, 4, 4, style);
  const Pixels p = batcher->read_canvas(canvas);
  EXPECT_TRUE(PixelNear(p, 1, 1, 255, 128, 0, 255));
  EXPECT_TRUE(PixelNear(p, 5, 5, 128, 64, 0, 255));
}

// Left half red, right half green: after a quarter turn counter-clockwise the green half is on top.
TEST_F(BatcherTest, PositiveAngleTurnsCounterClockwiseAboutTheOrigin) {
  Pixels two = solid(20, 10, 255, 0, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) two.at(x, y)[0] = 0, two.at(x, y)[1] = 255;
  ImageLoad load;
  // The pivot is the middle of the image, (10, 5). A quarter turn swaps the half extents, so the
  // sprite reaches 5 to either side of x = 32 and 10 above and below y = 24.
  load.center_origin = true;
  const ImageId id = images->from_pixels(two, load);
  batcher->clear(kBlack);
  SpriteStyle style;
  style.angle = 90;
  batcher->draw_image(id, 0, 32, 24, style);
  batcher->flush();
  const Pixels p = display->read_pixels();
  // The turned sprite covers x 27..36, y 14..33.
  ExpectPixels(p, {
                      {27, 14, 0, 255, 0, 255},  // top-left corner
                      {36, 14, 0, 255, 0, 255},  // top-right
                      {27, 33, 255, 0, 0, 255},  // bottom-left
                      {36, 33, 255, 0, 0, 255},  // bottom-right
                      {26, 20, 0, 0, 0, 255},
                      {37, 20, 0, 0, 0, 255},
                      {32, 13, 0, 0, 0, 255},
                      {32, 34, 0, 0, 0, 255},
                  });
}

TEST_F(BatcherTest, PartOfAFrameDrawsFromItsTopLeftCorner) {
  Pixels strip = solid(8, 4, 0, 0, 255);
  // Frames lie side by side, each 4 wide, so column 5 of the strip is column 1 of frame 1.
  for (int y = 0; y < 4; ++y) strip.at(5, y)[0] = 255, strip.at(5, y)[2] = 0;  // a red column in frame 1
  ImageLoad load;
  load.frames = 2;
  load.center_origin = true;  // parts ignore the origin
  const ImageId id = images->from_pixels(strip, load);
  batcher->clear(kBlack);
  // The rectangle is counted from the frame's own corner: columns 1 and 2 of frame 1, red then
  // blue, land at x = 10 and 11. If the centred origin were applied, the part would be shifted
  // away from (10, 10).
  batcher->draw_image_part(id, 1, RectF{1, 1, 2, 2}, 10, 10);
  batcher->flush();
  const Pixels p = display->read_pixels();
  ExpectPixels(p, {
                      {10, 10, 255, 0, 0, 255},
                      {11, 11, 0, 0, 255, 255},
                      {12, 10, 0, 0, 0, 255},
                      {10, 12, 0, 0, 0, 255},
                  });
}

TEST_F(BatcherTest, ShapesFillWhereExpected) {
  const CanvasId canvas = batcher->create_canvas(40, 40);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->fill_rect({2, 2, 6, 4}, Color{255, 0, 0});
  // The last two arguments are opacity and thickness. The rectangle's stroke lies inside its
  // edges, on columns 10 to 11 and 18 to 19, which is why 11 and 18 are the ones checked.
  batcher->stroke_rect({10, 10, 10, 10}, Color{0, 255, 0}, 1, 2);
  batcher->fill_circle(30, 30, 5, Color{0, 0, 255});
  batcher->line(0, 38, 20, 38, Color{255, 255, 0}, 1, 2);
  // Unlike the rectangle's, this stroke straddles the radius and covers distances 4 to 6. Pixel
  // (15, 28) has its centre about 5.5 away from (10, 28) and is on the ring, while (12, 28) is
  // about 2.5 away and stays black.
  batcher->stroke_circle(10, 28, 5, Color{255, 0, 255}, 1, 2);
  const Pixels p = batcher->read_canvas(canvas);
  ExpectPixels(p, {
                      {2, 2, 255, 0, 0, 255},
                      {7, 5, 255, 0, 0, 255},
                      {8, 5, 0, 0, 0, 255},
                      {11, 15, 0, 255, 0, 255},  // left bar
                      {15, 15, 0, 0, 0, 255},    // hollow inside
                      {18, 15, 0, 255, 0, 255},  // right bar
                      {30, 30, 0, 0, 255, 255},
                      {33, 30, 0, 0, 255, 255},
                      {34, 34, 0, 0, 0, 255},  // outside the radius along the diagonal
                      {10, 37, 255, 255, 0, 255},
                      {10, 35, 0, 0, 0, 255},
                      {15, 28, 255, 0, 255, 255},  // on the ring
                      {10, 33, 255, 0, 255, 255},
                      {10, 28, 0, 0, 0, 255},  // the ring's hollow centre
                      {12, 28, 0, 0, 0, 255},
                  });
}

TEST_F(BatcherTest, ClipKeepsDrawingInsideTheRectangle) {
  const CanvasId canvas = batcher->create_canvas(16, 16);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->set_clip({4, 4, 4, 4});
  // The fill covers the whole canvas, so the clip alone decides which pixels turn white. The clip
  // is lifted before anything is read back, so the fill must keep the clip it was queued with, and
  // the red square drawn later must not be cut by it.
  batcher->fill_rect({0, 0, 16, 16}, kWhite);
  batcher->clear_clip();
  batcher->fill_rect({12, 12, 2, 2}, Color{255, 0, 0});
  const Pixels p = batcher->read_canvas(canvas);
  ExpectPixels(p, {
                      {4, 4, 255, 255, 255, 255},
                      {7, 7, 255, 255, 255, 255},
                      {3, 4, 0, 0, 0, 255},
                      {8, 7, 0, 0, 0, 255},
                      {12, 12, 255, 0, 0, 255},
                  });
}

TEST_F(BatcherTest, OneDrawCallPerRunOfSharedState) {
  const ImageId a = images->from_pixels(solid(2, 2, 255, 0, 0));
  const ImageId b = images->from_pixels(solid(2, 2, 0, 255, 0));
  batcher->reset_stats();
  for (int i = 0; i < 100; ++i) batcher->draw_image(a, 0, float(i % 60), 1);
  batcher->flush();
  EXPECT_EQ(batcher->stats().draw_calls, 1);

  // The standard shader samples up to eight textures in one call: interleaving a few costs nothing.
  batcher->reset_stats();
  for (int i = 0; i < 10; ++i) batcher->draw_image(i % 2 ? a : b, 0, float(i), 1);
  batcher->flush();
  EXPECT_EQ(batcher->stats().draw_calls, 1);

  std::vector<ImageId> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(images->from_pixels(solid(2, 2, uint8_t(i * 20), 0, 0)));
  batcher->reset_stats();
  for (int i = 0; i < 18; ++i) batcher->draw_image(nine[static_cast<size_t>(i % 9)], 0, float(i), 1);
  batcher->flush();
  // The tenth draw returns to texture 0, which is not among the slots of the call that began at
  // texture 8, so it takes a slot again.
  EXPECT_EQ(batcher->stats().draw_calls, 3);  // textures 0-7, then 8 and 0-6, then 7-8

  // A shader of the game's own samples one texture, so each change of image is a new call.
  ASSERT_TRUE(batcher->register_shader("plain", R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)"));
  batcher->set_shader("plain");
  batcher->reset_stats();
  for (int i = 0; i < 10; ++i) batcher->draw_image(i % 2 ? a : b, 0, float(i), 1);
  // The flush comes before reset_shader(), so all ten draws are sent while the custom shader is in
  // force.
  batcher->flush();
  batcher->reset_shader();
  EXPECT_EQ(batcher->stats().draw_calls, 10);

  // The first draw uses normal blending, the second additive, and the last two share additive
  // blending and the clip. That makes three runs of equal state, so three calls.
  batcher->reset_stats();
  batcher->draw_image(a, 0, 0, 0);
  batcher->set_blend(Blend::Additive);
  batcher->draw_image(a, 0, 0, 0);
  batcher->set_clip({0, 0, 4, 4});
  batcher->draw_image(a, 0, 0, 0);
  batcher->draw_image(a, 0, 1, 0);
  batcher->flush();
  EXPECT_EQ(batcher->stats().draw_calls, 3);
}

TEST_F(BatcherTest, TrianglesCarryVertexColourAndUv) {
  Pixels two = solid(2, 1, 255, 255, 255);
  two.at(1, 0)[0] = 0;  // right texel cyan
  const ImageId tex = images->from_pixels(two, ImageLoad{.smooth = false});
  const CanvasId canvas = batcher->create_canvas(8, 8);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  // Each vertex is position, texture coordinate, then colour from 0 to 1. The quad stretches the
  // two texels over the canvas, so the left half shows the first texel and the right half the
  // second.
  const TriVertex quad[4] = {
      {0, 0, 0, 0, 1, 0, 0, 1}, {8, 0, 1, 0, 1, 0, 0, 1}, {8, 8, 1, 1, 1, 0, 0, 1}, {0, 8, 0, 1, 1, 0, 0, 1}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  batcher->draw_triangles(tex, quad, indices, Blend::Normal);
  // Index 9 points past the four vertices. The whole call is dropped, so no green may show over
  // the quad drawn before.
  const uint16_t broken[3] = {0, 1, 9};
  const TriVertex green[4] = {
      {0, 0, 0, 0, 0, 1, 0, 1}, {8, 0, 1, 0, 0, 1, 0, 1}, {8, 8, 1, 1, 0, 1, 0, 1}, {0, 8, 0, 1, 0, 1, 0, 1}};
  batcher->draw_triangles(ImageId::none(), green, broken, Blend::Normal);  // refused: index 9
  const Pixels p = batcher->read_canvas(canvas);
  EXPECT_TRUE(PixelNear(p, 1, 4, 255, 0, 0, 255));  // white texel tinted red
  // Cyan has no red and the tint has nothing else, so their product is black.
  EXPECT_TRUE(PixelNear(p, 6, 4, 0, 0, 0, 255));    // cyan texel tinted red
  EXPECT_EQ(batcher->blend(), Blend::Normal);
}

TEST_F(BatcherTest, RectCutOutShaderDrawsOnlyInsideItsRectangle) {
  std::string error;
  ASSERT_TRUE(batcher->register_shader("shd_rectCutOut", kRectCutOutFragment, {}, &error)) << error;
  // A shader that does not compile must give both a false result and a message, and must leave the
  // one registered above usable.
  EXPECT_FALSE(batcher->register_shader("broken", "#version 300 es\nvoid main() { nope; }", {}, &error));
  EXPECT_FALSE(error.empty());

  const ImageId white = images->from_pixels(solid(16, 16, 255, 255, 255));
  const CanvasId canvas = batcher->create_canvas(16, 16);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->set_shader("shd_rectCutOut");
  // The four numbers are left, top, right and bottom, not a size: x = 9 is drawn and x = 10 is
  // not, whereas a width of 10 would reach x = 13.
  batcher->set_uniform("v_rect", Vec4{4, 2, 10, 12});
  batcher->set_uniform("f_border", 0.0f);
  batcher->draw_image(white, 0, 0, 0);
  batcher->reset_shader();
  batcher->fill_rect({14, 14, 2, 2}, Color{255, 0, 0});
  const Pixels p = batcher->read_canvas(canvas);
  ExpectPixels(p, {
                      {4, 2, 255, 255, 255, 255},
                      {9, 11, 255, 255, 255, 255},
                      {3, 5, 0, 0, 0, 255},
                      {10, 5, 0, 0, 0, 255},
                      {5, 12, 0, 0, 0, 255},
                      {15, 15, 255, 0, 0, 255},  // back to the plain shader
                  });

  // A soft edge fades in over f_border units; the rectangle is in view units, here scene units at 1:2.
  batcher->clear(kBlack);
  // Eight scene units are spread over 16 pixels, so the centre of pixel 0 is at 0.25 units and
  // that of pixel 3 at 1.75. With a border of 2 the latter is 7/8 of the way in, which gives 223.
  // Row 8 is more than 2 units from the top and bottom edges, so only the left edge fades here.
  batcher->set_view(View{{0, 0, 8, 8}, {0, 0, 16, 16}});
  batcher->set_shader("shd_rectCutOut");
  batcher->set_uniform("v_rect", Vec4{0, 0, 8, 8});
  batcher->set_uniform("f_border", 2.0f);
  batcher->fill_rect({0, 0, 8, 8}, kWhite);
  batcher->reset_shader();
  const Pixels soft = batcher->read_canvas(canvas);
  ExpectPixels(soft,
               {
                   {0, 8, 32, 32, 32, 255},  // pixel centre 0.25 units in: 1/8 of the way
                   {1, 8, 96, 96, 96, 255},  // 0.75 units in
                   {3, 8, 223, 223, 223, 255},
                   {8, 8, 255, 255, 255, 255},
               },
               2);
}

TEST_F(BatcherTest, OwnVertexStageGetsTheStandardInputs) {
  // A vertex stage of the game's own must use the fixed attribute locations, 0 for position and 2
  // for colour. The test never sets u_projection, so the batcher has to supply it: xy scales the
  // position and zw offsets it. Only shift is the test's own uniform.
  const std::string vertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec4 a_color;
uniform vec4 u_projection;
uniform float shift;
out vec4 v_tint;
void main() {
  v_tint = a_color;
  gl_Position = vec4((a_position + vec2(shift, 0.0)) * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";
  const std::string fragment = R"(#version 300 es
precision mediump float;
in vec4 v_tint;
out vec4 o_color;
void main() { o_color = v_tint; }
)";
  std::string error;
  ASSERT_TRUE(batcher->register_shader("shifted", fragment, vertex, &error)) << error;
  const CanvasId canvas = batcher->create_canvas(8, 2);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->set_shader("shifted");
  batcher->set_uniform("shift", 4.0f);
  // The shift of 4 is added before the projection, so the square queued at x 0 to 2 shows up at 4
  // to 6 and leaves its usual place black.
  batcher->fill_rect({0, 0, 2, 2}, Color{0, 255, 0});
  batcher->reset_shader();
  const Pixels p = batcher->read_canvas(canvas);
  EXPECT_TRUE(PixelNear(p, 4, 1, 0, 255, 0, 255));
  EXPECT_TRUE(PixelNear(p, 1, 1, 0, 0, 0, 255));
}

TEST_F(BatcherTest, ExtraSamplerRepeatsAndArrayUniformsArrive) {
  // Colour comes from s_pattern alone, looked up by world position, so one pattern width spans 4
  // units. At pixel 9 the coordinate is 9.5 / 4 = 2.375, and repeating brings it to 0.375, in the
  // red half. Clamping would give the black right edge instead.
  const std::string pattern = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
uniform sampler2D u_texture;
uniform sampler2D s_pattern;
uniform float weights[3];
out vec4 o_color;
void main() {
  vec4 p = texture(s_pattern, v_world / 4.0);
  o_color = vec4(p.rgb * weights[2], 1.0);
}
)";
  std::string error;
  ASSERT_TRUE(batcher->register_shader("pattern", pattern, {}, &error)) << error;
  Pixels checker = solid(4, 4, 0, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) checker.at(x, y)[0] = 255;  // left half red
  const ImageId pat = images->from_pixels(checker, ImageLoad{.smooth = false});
  const CanvasId canvas = batcher->create_canvas(12, 4);
  batcher->set_target(canvas);
  batcher->clear(kBlack);
  batcher->set_shader("pattern");
  batcher->set_sampler("s_pattern", pat);
  // Only the last element is not zero, so the picture would be black if the array arrived short.
  const float weights[3] = {0, 0, 1};
  batcher->set_uniform_array("weights", weights);
  batcher->fill_rect({0, 0, 12, 4}, kWhite);
  batcher->reset_shader();
  const Pixels p = batcher->read_canvas(canvas);
  ExpectPixels(p, {
                      {1, 1, 255, 0, 0, 255},
                      {3, 1, 0, 0, 0, 255},
                      {9, 1, 255, 0, 0, 255},  // repeated past the pattern's width
                      {11, 1, 0, 0, 0, 255},
                  });
}

}  // namespace
}  // namespace eng::gfx
