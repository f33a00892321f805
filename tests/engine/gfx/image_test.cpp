/*
 * Exercises the image store from PNG files and raw pixels through to hit tests, bounding boxes and
 * drawn frames. Tests write small pictures with known shapes to a temporary folder, load them, and
 * compare the store's answers with positions worked out from those shapes. A failed load_file() or
 * resource() hands back the fallback image and leaves a record, so tests look at is_fallback() and
 * the collected misses where other code would look at an error. The later tests place a sharper
 * set of pages beside a plain strip, and check that sizes, origins and hit tests stay in the plain
 * strip's units whichever of the two is in use.
 */
#include "engine/gfx/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/io/records.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::GfxTest;
using testing::PixelNear;

// Adds a temporary data folder and a list of the miss records to the graphics fixture. The folder
// has a sprites subfolder, from which the resource tests load by name.
class ImageTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // The process id and the test's name together give each test a folder of its own, also when
    // several runs go on at once.
    dir = std::filesystem::temp_directory_path() /
          ("gfx_image_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "sprites");
    // The sink captures this object, so TearDown() has to clear it before the fixture is
    // destroyed.
    records::set_sink(records::Channel::Misses, [this](const nlohmann::json& j) { misses.push_back(j); });
  }
  void TearDown() override {
    records::clear_sinks();
    std::filesystem::remove_all(dir);
    GfxTest::TearDown();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // Binary mode keeps the bytes as given; text mode may translate line ends on some platforms.
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path dir;
  std::vector<nlohmann::json> misses;
};

// A 10 x 10 opaque square with a 4 x 4 transparent hole in the middle.
Pixels square_with_hole() {
  Pixels p;
  p.width = p.height = 10;
  p.rgba.assign(400, 255);
  // The hole covers columns and rows 3 to 6. Only alpha is cleared and the colour stays white, so
  // a hit test has to look at alpha to find it.
  for (int y = 3; y < 7; ++y)
    for (int x = 3; x < 7; ++x) p.at(x, y)[3] = 0;
  return p;
}

TEST_F(ImageTest, PngRoundTripIsExact) {
  Pixels p;
  p.width = 7;
  p.height = 3;
  // The cast wraps the values at 256, so the bytes run 11, 48, 85, 122 and so on. Alpha is
  // unrelated to the colours, so a save or load that multiplied colours by alpha would break the
  // exact comparison.
  for (int i = 0; i < 7 * 3 * 4; ++i) p.rgba.push_back(static_cast<uint8_t>(i * 37 + 11));
  std::string error;
  ASSERT_TRUE(save_png(path("a.png"), p, &error)) << error;
  // A finished save leaves no temporary file beside the picture.
  EXPECT_FALSE(std::filesystem::exists(path("a.png.tmp")));
  Pixels back;
  ASSERT_TRUE(load_png(path("a.png"), &back, &error)) << error;
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, p.rgba);
}

TEST_F(ImageTest, HitTestFollowsTheExactShape) {
  std::string error;
  ASSERT_TRUE(save_png(path("hole.png"), square_with_hole(), &error)) << error;
  const ImageId id = images->load_file(path("hole.png"), ImageLoad{.center_origin = true}, "spr_hole");
  // A failed load also returns a usable id, so only is_fallback() tells whether the file itself
  // was read.
  ASSERT_FALSE(images->is_fallback(id));
  EXPECT_EQ(images->name(id), "spr_hole");
  // Adding the origin 5 gives the pixel. Local -2 is pixel 3, the first column of the hole, while
  // -2.1 gives 2.9, still in opaque column 2. Local 5 gives 10, just past the last column, and
  // -5.1 falls just before the first.
  struct Probe {
    float x, y;
    bool hit;
  };
  // Local coordinates are relative to the origin at (5, 5).
  for (const Probe& probe :
       {Probe{-5, -5, true}, Probe{4.9f, 4.9f, true}, Probe{0, 0, false}, Probe{-2, -2, false},
        Probe{-2.1f, 0, true}, Probe{5, 0, false}, Probe{0, -5.1f, false}})
    EXPECT_EQ(images->hit_test(id, 0, probe.x, probe.y), probe.hit) << probe.x << "," << probe.y;
  // Drawn at (100, 100), twice as large and turned a quarter: the hole still sits in the middle.
  EXPECT_FALSE(images->hit_test_drawn(id, 0, 100, 100, 2, 2, 90, 100, 100));
  // At twice the size the picture covers 90 to 110 on both axes, so (91, 91) is just inside a
  // corner and (89, 91) is just outside the edge.
  EXPECT_TRUE(images->hit_test_drawn(id, 0, 100, 100, 2, 2, 90, 91, 91));
  EXPECT_FALSE(images->hit_test_drawn(id, 0, 100, 100, 2, 2, 90, 89, 91));
  EXPECT_FALSE(images->hit_test(ImageId::none(), 0, 0, 0));
}

TEST_F(ImageTest, StripFramesAndBoundingBox) {
  Pixels strip;
  strip.width = 300;
  strip.height = 20;
  strip.rgba.assign(300 * 20 * 4, 0);
  // Frame f gets an opaque block over its own columns 10 to 29 and rows 5 to 14. Its colour is
  // channel f, so red, green and blue tell the frames apart.
  for (int f = 0; f < 3; ++f)
    for (int y = 5; y < 15; ++y)
      for (int x = 10 + f * 100; x < 30 + f * 100; ++x) {
        uint8_t* px = strip.at(x, y);
        px[f] = 255;
        px[3] = 255;
      }
  std::string error;
  ASSERT_TRUE(save_png(path("strip.png"), strip, &error));
  const ImageId id = images->load_file(path("strip.png"), ImageLoad{.frames = 3, .center_origin = true});
  EXPECT_EQ(images->frame_count(id), 3);
  EXPECT_EQ(images->frame_width(id), 100);
  EXPECT_EQ(images->height(id), 20);
  EXPECT_FLOAT_EQ(images->get(id)->xorigin, 50);
  EXPECT_FLOAT_EQ(images->get(id)->yorigin, 10);
  EXPECT_EQ(images->frame_rect(id, 1), (RectI{100, 0, 100, 20}));
  // Frame numbers wrap around the count: 4 in a strip of three is frame 1.
  EXPECT_EQ(images->frame_rect(id, 4), (RectI{100, 0, 100, 20}));
  // The right and bottom edges are inclusive, and the box is relative to the frame, not the strip.
  EXPECT_EQ(images->bbox(id), (BoundingBox{10, 5, 29, 14}));
  // With the origin at (50, 10), local x -40 is column 10, the first opaque one, and local x 0 is
  // column 50, which is clear.
  EXPECT_TRUE(images->hit_test(id, 2, -40, 0));
  EXPECT_FALSE(images->hit_test(id, 2, 0, 0));

  batcher->clear(kBlack);
  batcher->draw_image(id, 1, 40, 20);  // frame 1 is green; its opaque part starts at x 40 - 50 + 10
  batcher->flush();
  const Pixels frame = display->read_pixels();
  EXPECT_TRUE(PixelNear(frame, 0, 15, 0, 255, 0, 255));
  // The block ends at x 40 - 50 + 29 = 19 and y 20 - 10 + 14 = 24, so this is its last pixel and x
  // 20 is already background.
  EXPECT_TRUE(PixelNear(frame, 19, 24, 0, 255, 0, 255));
  EXPECT_TRUE(PixelNear(frame, 20, 24, 0, 0, 0, 255));
  EXPECT_FALSE(images->get(images->load_file(path("strip.png"), ImageLoad{.frames = 301}))->frames > 1)
      << "more frames than columns is refused";
}

TEST_F(ImageTest, BrokenFilesGiveTheFallbackAndARecord) {
  std::string error;
  ASSERT_TRUE(save_png(path("good.png"), square_with_hole(), &error));
  std::ifstream in(path("good.png"), std::ios::binary);
  std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  write_bytes("truncated.png",
              std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  write_bytes("garbage.png", std::vector<uint8_t>(300, 0x5a));
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0xff;  // breaks a CRC
  write_bytes("flipped.png", flipped);
  write_bytes("empty.png", {});
  Pixels too_wide;
  // One pixel over the largest side: saving such a file works, and it is the load that refuses it.
  too_wide.width = kMaxImageSide + 1;
  too_wide.height = 1;
  too_wide.rgba.assign(static_cast<size_t>(too_wide.width) * 4, 255);
  ASSERT_TRUE(save_png(path("too_wide.png"), too_wide, &error));

  for (const char* name :
       {"truncated.png", "garbage.png", "flipped.png", "empty.png", "absent.png", "too_wide.png"}) {
    // Cleared for each name, so that the count below shows exactly one record per failed load.
    misses.clear();
    const ImageId id = images->load_file(path(name), {}, std::string("spr_") + name);
    EXPECT_TRUE(images->is_fallback(id)) << name;
    ASSERT_EQ(misses.size(), 1u) << name;
    EXPECT_EQ(misses[0]["kind"], "image");
    EXPECT_EQ(misses[0]["name"], std::string("spr_") + name);
    // The try variant reports failure through the none id instead of the fallback. It runs after
    // the record checks, so they count load_file() alone.
    EXPECT_TRUE(images->try_load_file(path(name)).is_none()) << name;
  }
  // The fallback draws like any image and is never freed.
  images->remove(images->fallback());
  EXPECT_TRUE(images->exists(images->fallback()));
  EXPECT_GT(images->frame_width(images->fallback()), 0);
  EXPECT_TRUE(images->hit_test(images->fallback(), 0, 0, 0));
}

TEST_F(ImageTest, ResourcesReadTheirMetadataAndRefuseUnsafeNames) {
  images->set_data_dir(dir.string());
  Pixels strip = square_with_hole();
  Pixels wide;
  wide.width = 20;
  wide.height = 10;
  wide.rgba.assign(20 * 10 * 4, 255);
  std::string error;
  ASSERT_TRUE(save_png(path("sprites/spr_two.png"), wide, &error));
  std::ofstream(path("sprites/spr_two.json")) << R"({"frames": 2, "xorigin": 3, "yorigin": 4})";
  ASSERT_TRUE(save_png(path("sprites/spr_plain.png"), strip, &error));
  // This file lies above the sprites folder, so "../secret" below names a picture that really
  // exists.
  ASSERT_TRUE(save_png(path("secret.png"), strip, &error));
  ASSERT_TRUE(save_png(path("sprites/spr_typo.png"), wide, &error));
  // One field holds the wrong type, one is null and one is good; the good one has to be kept
  // although the others fall back to their defaults.
  std::ofstream(path("sprites/spr_typo.json")) << R"({"frames": "two", "xorigin": null, "yorigin": 4})";
  ASSERT_TRUE(save_png(path("sprites/spr_huge.png"), wide, &error));
  // A valid JSON number that is far too large for an int frame count.
  std::ofstream(path("sprites/spr_huge.json")) << R"({"frames": 1e300})";
  ASSERT_TRUE(save_png(path("sprites/spr_cut.png"), wide, &error));
  std::ofstream(path("sprites/spr_cut.json")) << R"({"frames": 2, "xori)";

  const ImageId two = images->resource("spr_two");
  EXPECT_EQ(images->frame_count(two), 2);
  EXPECT_EQ(images->frame_width(two), 10);
  EXPECT_FLOAT_EQ(images->get(two)->xorigin, 3);
  EXPECT_FLOAT_EQ(images->get(two)->yorigin, 4);
  // Asking again by name gives the same id, so a resource has one image however often it is
  // requested.
  EXPECT_EQ(images->resource("spr_two"), two);
  images->remove(two);
  EXPECT_TRUE(images->exists(two)) << "built-in images are never freed";

  // Bad metadata never throws: mistyped fields take their defaults, unreadable files are ignored.
  const ImageId typo = images->resource("spr_typo");
  EXPECT_EQ(images->frame_count(typo), 1);
  EXPECT_FLOAT_EQ(images->get(typo)->xorigin, 0);
  EXPECT_FLOAT_EQ(images->get(typo)->yorigin, 4);
  EXPECT_EQ(images->frame_count(images->resource("spr_huge")), 1);
  EXPECT_EQ(images->frame_count(images->resource("spr_cut")), 1);
  // Metadata that cannot be parsed costs only the metadata: the picture itself still loads, as one
  // frame.
  EXPECT_FALSE(images->is_fallback(images->resource("spr_cut")));

  const ImageId plain = images->resource("spr_plain");
  EXPECT_EQ(images->frame_count(plain), 1);
  EXPECT_FLOAT_EQ(images->get(plain)->xorigin, 0);

  misses.clear();
  // The missing file, the empty name, the hidden name and the two names with a slash are treated
  // alike: each gives the fallback and one record.
  for (const char* bad : {"../secret", "spr_missing", "", ".hidden", "a/b"})
    EXPECT_TRUE(images->is_fallback(images->resource(bad))) << bad;
  EXPECT_EQ(misses.size(), 5u);
}

TEST_F(ImageTest, HandlesStayStableAndStaleOnesAreHarmless) {
  const ImageId a = images->from_pixels(solid(2, 2, 255, 0, 0), {}, "a");
  images->remove(a);
  EXPECT_FALSE(images->exists(a));
  const ImageId b = images->from_pixels(solid(3, 3, 0, 255, 0), {}, "b");
  EXPECT_NE(a, b) << "a freed slot never hands the old handle to a new image";
  EXPECT_FALSE(images->exists(a));
  // Looking up a stale id answers with the fallback's data, so callers holding an old handle still
  // get valid sizes.
  EXPECT_EQ(images->frame_width(a), images->frame_width(images->fallback()));
  batcher->draw_image(a, 0, 1, 1);  // draws the fallback, no crash
  batcher->flush();
  EXPECT_EQ(images->name(b), "b");
}

TEST_F(ImageTest, MergeFramesKeepsEveryFrameInOrder) {
  const ImageId red = images->from_pixels(solid(4, 4, 255, 0, 0), ImageLoad{.xorigin = 1, .yorigin = 2});
  Pixels pair = solid(12, 6, 0, 255, 0);
  // Turns the right half blue, so that the two frames of the pair can be told apart.
  for (int y = 0; y < 6; ++y)
    for (int x = 6; x < 12; ++x) pair.at(x, y)[1] = 0, pair.at(x, y)[2] = 255;
  const ImageId two = images->from_pixels(pair, ImageLoad{.frames = 2});
  // The none id adds no frame, so the result has 1 + 2 = 3. Its frame size is the largest among
  // the sources, 6 x 6.
  const ImageId ids[] = {red, ImageId::none(), two};
  const ImageId merged = images->merge_frames(ids, "merged");
  ASSERT_TRUE(images->exists(merged));
  EXPECT_EQ(images->frame_count(merged), 3);
  EXPECT_EQ(images->frame_width(merged), 6);
  EXPECT_EQ(images->height(merged), 6);
  // The merged image takes the origin of the first source.
  EXPECT_FLOAT_EQ(images->get(merged)->xorigin, 1);
  const Pixels f0 = images->read_frame(merged, 0), f2 = images->read_frame(merged, 2);
  EXPECT_TRUE(PixelNear(f0, 0, 0, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(f0, 5, 5, 0, 0, 0, 0)) << "smaller frames are padded with transparency";
  // Frame 2 of the result is the second, blue frame of the pair.
  EXPECT_TRUE(PixelNear(f2, 5, 5, 0, 0, 255, 255));
  // Adding the origin (1, 2) gives pixel (5, 5). That is padding in the 4 x 4 red frame, but
  // opaque in the 6 x 6 frame after it.
  EXPECT_FALSE(images->hit_test(merged, 0, 4, 3));
  EXPECT_TRUE(images->hit_test(merged, 1, 4, 3));
}

TEST_F(ImageTest, StraightPixelsArePremultipliedOnlyOnce) {
  const ImageId half = images->from_pixels(solid(2, 2, 200, 100, 50, 128));
  const Pixels back = images->read_frame(half, 0);
  // Multiplying by alpha and dividing again loses a little to rounding: 200 * 128 / 255 is 100,
  // and 100 * 255 / 128 is 199. Hence the tolerance of 2; multiplying twice would bring red back
  // near 100.
  EXPECT_TRUE(PixelNear(back, 0, 0, 200, 100, 50, 128, 2));
}

TEST_F(ImageTest, AnImageTakesOverAnothersPixelsUnderItsOwnIdAndName) {
  Pixels red{4, 2, std::vector<uint8_t>(4 * 2 * 4, 0)};
  for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
  Pixels blue{6, 3, std::vector<uint8_t>(6 * 3 * 4, 0)};
  for (size_t i = 0; i < blue.rgba.size(); i += 4) blue.rgba[i + 2] = blue.rgba[i + 3] = 255;
  ImageLoad three_frames;
  three_frames.frames = 3;
  three_frames.xorigin = 1;
  const ImageId target = images->from_pixels(red, {}, "spr_target");
  // The skin differs from the target in size, frame count and origin, so each of these shows
  // whether it was carried over: 6 columns in three frames make a frame width of 2.
  const ImageId skin = images->from_pixels(blue, three_frames, "hw_spr_target");
  // The built-in mark belongs to the target, as its name does, and has to survive the change of
  // pixels.
  images->set_builtin(target);

  ASSERT_TRUE(images->take_over(target, skin));
  EXPECT_EQ(images->name(target), "spr_target");
  EXPECT_TRUE(images->get(target)->builtin);
  EXPECT_EQ(images->frame_count(target), 3);
  EXPECT_EQ(images->frame_width(target), 2);
  EXPECT_EQ(images->get(target)->xorigin, 1);
  // The skin's source may go; the target keeps showing its pixels.
  images->remove(skin);
  // Reading after the skin was removed shows that the target's pixels do not depend on the skin's
  // handle.
  const Pixels shown = images->read_frame(target, 0);
  ASSERT_EQ(shown.width, 2);
  EXPECT_EQ(shown.at(0, 0)[2], 255);
  EXPECT_EQ(shown.at(0, 0)[0], 0);
  // With no source image the call reports failure.
  EXPECT_FALSE(images->take_over(target, ImageId::none()));
}

}  // namespace
}  // namespace eng::gfx

namespace eng::gfx {
namespace {

using testing::GfxTest;
using testing::PixelNear;

// Pictures with a sharp set beside them: a plain strip pic.png of `frames` frames of 4 x 4 pixels, each
// frame a solid colour with a transparent left column, and the set 2x/pic.json with its pages, each
// frame 8 x 8 pixels, one frame to a page unless told otherwise.
class DenseSetTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // The sharp set is looked for in a 2x folder next to the plain picture, so the folder has to
    // exist before the pages are written.
    std::filesystem::create_directories(dir / "2x");
  }

  static constexpr uint8_t kColours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

  // Frame f of side `side` pixels at (x0, y0) of p: its colour, and its first `clear` columns empty.
  static void paint_frame(Pixels& p, int f, int x0, int y0, int side, int clear) {
    // The plain strip uses side 4 with 1 clear column and the sharp pages use side 8 with 2. Both
    // are therefore the same picture, at one and at two pixels per unit.
    for (int y = 0; y < side; ++y)
      for (int x = clear; x < side; ++x) {
        uint8_t* px = p.at(x0 + x, y0 + y);
        px[0] = kColours[f % 3][0], px[1] = kColours[f % 3][1], px[2] = kColours[f % 3][2], px[3] = 255;
      }
  }
  void write_strip(int frames) {
    Pixels p{4 * frames, 4, std::vector<uint8_t>(static_cast<size_t>(4 * frames * 4 * 4), 0)};
    for (int f = 0; f < frames; ++f) paint_frame(p, f, 4 * f, 0, 4, 1);
    std::string error;
    ASSERT_TRUE(save_png((dir / "pic.png").string(), p, &error)) << error;
  }
  // The sharp set: `per_page` frames side by side on each page, and the layout, `layout` written as
  // given when not empty.
  void write_dense(int frames, int per_page, const std::string& layout = "") {
    nlohmann::json pages = nlohmann::json::array();
    // With 3 frames and 2 per page, pic.png holds frames 0 and 1, and pic-1.png holds frame 2
    // alone and is only 8 pixels wide.
    for (int first = 0, page = 0; first < frames; first += per_page, ++page) {
      const int on = std::min(per_page, frames - first);
      Pixels p{8 * on, 8, std::vector<uint8_t>(static_cast<size_t>(8 * on * 8 * 4), 0)};
      for (int i = 0; i < on; ++i) paint_frame(p, first + i, 8 * i, 0, 8, 2);
      const std::string name = "pic" + (page ? "-" + std::to_string(page) : std::string()) + ".png";
      std::string error;
      ASSERT_TRUE(save_png((dir / "2x" / name).string(), p, &error)) << error;
      pages.push_back(name);
    }
    const nlohmann::json j{{"density", 2},        {"frames", frames}, {"frame", {8, 8}},
                           {"columns", per_page}, {"rows", 1},        {"pages", pages}};
    // A given layout replaces only the JSON. The pages are written from the other arguments either
    // way, so a test can pair good pages with a layout that does not fit them.
    std::ofstream(dir / "2x/pic.json") << (layout.empty() ? j.dump() : layout);
  }
  ImageId load(int frames) {
    return images->load_file((dir / "pic.png").string(), ImageLoad{.frames = frames}, "spr_pic");
  }
};

TEST_F(DenseSetTest, ASharpSetIsMeasuredInUnitsAndDrawnAtItsSize) {
  write_strip(3);
  write_dense(3, 2);
  // 1.0 keeps the plain strip and 1.875 is enough to choose the set of density 2.
  for (float screen : {1.0f, 1.875f}) {
    SCOPED_TRACE(screen);
    // Set before the load, so that the picture is read in the density under test.
    images->prefer_density(screen);
    const ImageId id = load(3);
    ASSERT_FALSE(images->is_fallback(id));
    const float d = screen > ImageStore::kDenseFrom ? 2 : 1;
    EXPECT_FLOAT_EQ(images->density(id), d);
    // Whatever the set, the game sees a 4 x 4 unit frame whose left unit is empty.
    EXPECT_EQ(images->frame_width(id), 4);
    EXPECT_EQ(images->height(id), 4);
    EXPECT_EQ(images->frame_count(id), 3);
    EXPECT_EQ(images->bbox(id), (BoundingBox{1, 0, 3, 3}));
    // Hit tests take units. At density 2, x 0.5 is pixel 1, one of the two clear columns, and x
    // 1.5 is pixel 3, which is opaque.
    EXPECT_FALSE(images->hit_test(id, 2, 0.5f, 2));
    EXPECT_TRUE(images->hit_test(id, 2, 1.5f, 2));
    EXPECT_FALSE(images->opaque(id, 1, 0, 0));
    EXPECT_TRUE(images->opaque(id, 1, 1, 3));
    // Unlike the sizes above, read_frame() gives the stored pixels: 4 wide for the plain strip and
    // 8 for the sharp set.
    EXPECT_EQ(images->read_frame(id, 0).width, static_cast<int>(4 * d));
    // Frame 2 lies on the second page of the sharp set; each frame shows its own colour, 4 x 4 pixels
    // at one pixel per unit.
    batcher->clear(kBlack);
    for (int f = 0; f < 3; ++f) batcher->draw_image(id, f, 10.0f * f, 0);
    // Scale 2 turns the 4 units into 8 pixels, x 40 to 47 and y 10 to 17, whatever the density. So
    // (46, 17) is still green and (49, 17) is background.
    batcher->draw_image(id, 1, 40, 10, SpriteStyle{.xscale = 2, .yscale = 2});
    batcher->flush();
    const Pixels frame = display->read_pixels();
    for (int f = 0; f < 3; ++f) {
      EXPECT_TRUE(PixelNear(frame, 10 * f + 2, 2, kColours[f][0], kColours[f][1], kColours[f][2], 255, 2));
      EXPECT_TRUE(PixelNear(frame, 10 * f + 4, 2, 0, 0, 0, 255, 2)) << "frame " << f << " is wider than 4";
      EXPECT_TRUE(PixelNear(frame, 10 * f, 2, 0, 0, 0, 255, 2)) << "frame " << f << " lost its empty column";
    }
    EXPECT_TRUE(PixelNear(frame, 46, 17, 0, 255, 0, 255, 2));
    EXPECT_TRUE(PixelNear(frame, 49, 17, 0, 0, 0, 255, 2));
    // Removed so that the next round loads the picture anew with its own preference.
    images->remove(id);
  }
  // Neither choosing the sharp set nor passing it over counts as a miss.
  EXPECT_TRUE(misses.empty());
}

TEST_F(DenseSetTest, ASharpSetThatDoesNotHoldThePictureGivesWayToThePlainOne) {
  struct Case {
    const char* what;
    int frames_asked;
    std::string layout;
  };
  // The list matches the files that write_dense() makes with one frame per page, so the cases
  // using it fail for some other reason than a missing page.
  const std::string pages = R"("pages": ["pic.png", "pic-1.png", "pic-2.png"])";
  // In the first case a valid set of 3 frames meets a request for 2. A frame 7 pixels wide at
  // density 2 would be 3.5 units. Two columns in one row hold 2 frames, so 3 frames need two pages
  // and not the three listed. A 16 x 8 frame does not fit on a page of 8 x 8 pixels.
  for (const Case& c : {
           Case{"another frame count", 2, ""},
           Case{"a page outside its folder", 3,
                R"({"density": 2, "frames": 3, "frame": [8, 8], "columns": 1, "rows": 1,
                    "pages": ["pic.png", "../pic.png", "pic-2.png"]})"},
           Case{"frames of no whole number of units", 3,
                R"({"density": 2, "frames": 3, "frame": [7, 8], "columns": 1, "rows": 1, )" + pages + "}"},
           Case{"a page count that does not match", 3,
                R"({"density": 2, "frames": 3, "frame": [8, 8], "columns": 2, "rows": 1, )" + pages + "}"},
           Case{"a page too small for its frames", 3,
                R"({"density": 2, "frames": 3, "frame": [16, 8], "columns": 1, "rows": 1, )" + pages + "}"},
           Case{"a page that is missing", 3,
                R"({"density": 2, "frames": 3, "frame": [8, 8], "columns": 1, "rows": 1,
                    "pages": ["pic.png", "pic-1.png", "gone.png"]})"},
           Case{"not a layout", 3, "[1, 2, 3]"},
       }) {
    SCOPED_TRACE(c.what);
    write_strip(c.frames_asked);
    write_dense(3, 1, c.layout);
    // This preference would choose the sharp set if it were accepted, so a density of 1 below
    // means that it was refused and the plain strip used.
    images->prefer_density(2);
    const ImageId id = load(c.frames_asked);
    ASSERT_FALSE(images->is_fallback(id));
    EXPECT_FLOAT_EQ(images->density(id), 1);
    EXPECT_EQ(images->frame_width(id), 4);
    EXPECT_EQ(images->frame_count(id), c.frames_asked);
    images->remove(id);
  }
}

TEST_F(DenseSetTest, PicturesFollowTheScreenKeepingTheirHandles) {
  write_strip(3);
  write_dense(3, 3);
  const ImageId id = load(3);
  // The origin is changed after loading, so it has to be carried over when the pixels are
  // exchanged, not read again from the load options.
  images->set_origin(id, 2, 3);
  EXPECT_FLOAT_EQ(images->density(id), 1);
  // A new preference also reaches pictures that are already loaded: the id, name, origin and size
  // in units stay, and only the pixels behind them change.
  images->prefer_density(1.875f);
  EXPECT_FLOAT_EQ(images->density(id), 2);
  EXPECT_EQ(images->frame_width(id), 4);
  EXPECT_FLOAT_EQ(images->get(id)->xorigin, 2);
  EXPECT_FLOAT_EQ(images->get(id)->yorigin, 3);
  EXPECT_EQ(images->name(id), "spr_pic");
  images->prefer_density(1);
  EXPECT_FLOAT_EQ(images->density(id), 1);
}

// A long strip is kept as pages, and only pages something drew stay on the GPU.
TEST_F(DenseSetTest, OnlyDrawnPagesOfALongStripReachTheGpu) {
  constexpr int kFrame = 800;  // 640 000 pixels a frame: one frame to a page
  Pixels p{kFrame * 3, kFrame, std::vector<uint8_t>(static_cast<size_t>(kFrame * 3 * kFrame * 4), 0)};
  for (int f = 0; f < 3; ++f) paint_frame(p, f, kFrame * f, 0, kFrame, 0);
  std::string error;
  ASSERT_TRUE(save_png((dir / "long.png").string(), p, &error)) << error;
  const ImageId id = images->load_file((dir / "long.png").string(), ImageLoad{.frames = 3});
  // One page holds one frame: 800 * 800 * 4 = 2 560 000 bytes.
  const size_t page = size_t{kFrame} * kFrame * 4;
  const size_t before = images->texture_bytes();  // the fallback's and this picture's first page
  // The rectangle is relative to the frame's own page, so frame 2 starts at x 0 and not at 1600.
  EXPECT_EQ(images->frame_rect(id, 2), (RectI{0, 0, kFrame, kFrame}));
  EXPECT_EQ(images->bbox(id), (BoundingBox{0, 0, kFrame - 1, kFrame - 1}));
  batcher->clear(kBlack);
  // At a hundredth of its size the frame is 8 pixels wide, so the probe at (4, 4) lies inside it.
  batcher->draw_image(id, 2, 0, 0, SpriteStyle{.xscale = 0.01f, .yscale = 0.01f});
  batcher->flush();
  // Drawing frame 2 adds its page alone; the page of frame 1, which nothing has drawn, is not
  // uploaded.
  EXPECT_EQ(images->texture_bytes(), before + page);
  EXPECT_TRUE(PixelNear(display->read_pixels(), 4, 4, 0, 0, 255, 255));
  images->release_pages();
  EXPECT_EQ(images->texture_bytes(), before - page) << "only the fallback, kept in memory, stays";
  batcher->clear(kBlack);
  // Drawing after the release has to bring the page back by itself.
  batcher->draw_image(id, 1, 0, 0, SpriteStyle{.xscale = 0.01f, .yscale = 0.01f});
  batcher->flush();
  EXPECT_TRUE(PixelNear(display->read_pixels(), 4, 4, 0, 255, 0, 255));
  // The fallback and one page, now that of frame 1, add up to the same total as after loading.
  EXPECT_EQ(images->texture_bytes(), before);
}

TEST_F(DenseSetTest, AReplacementTakesOverAResourceWithoutReadingItFirst) {
  images->set_data_dir(dir.string());
  write_strip(1);
  std::filesystem::copy_file(dir / "pic.png", dir / "sprites/spr_a.png");
  std::filesystem::copy_file(dir / "pic.png", dir / "sprites/spr_b.png");
  // The plain pictures are red with 255 in that channel, so a 9 can come only from this skin.
  const ImageId skin = images->from_pixels(solid(4, 4, 9, 9, 9));
  // One resource is loaded before its replacement and the other is not, so both orders are
  // covered.
  const ImageId a = images->resource("spr_a");
  ASSERT_TRUE(images->take_over_resource("spr_a", skin));
  EXPECT_EQ(images->resource("spr_a"), a) << "a loaded resource keeps its handle";
  // Nothing has asked for this resource yet. The later request by name has to give the skin's
  // pixels under the resource's own name, not the file on disk.
  ASSERT_TRUE(images->take_over_resource("spr_b", skin));
  const ImageId b = images->resource("spr_b");
  EXPECT_EQ(images->read_frame(b, 0).at(1, 1)[0], 9);
  EXPECT_EQ(images->name(b), "spr_b");
  images->remove(b);
  EXPECT_TRUE(images->exists(b)) << "it is a built-in image";
  // A replacement is bound by the same rule for names as a load: a path out of the folder is
  // refused.
  EXPECT_FALSE(images->take_over_resource("../spr_c", skin));
}

}  // namespace
}  // namespace eng::gfx
