#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/gfx/png.h"
#include "engine/skeleton/render.h"
#include "tests/engine/gfx/gfx_fixture.h"
#include "tests/engine/skeleton/support.h"

using namespace eng::skeleton;
using eng::gfx::testing::PixelNear;

namespace {

// A red 20x20 square from a solid 4x4 white page, and a blue additive one 10 px to its right.
const char* kSquares =
    R"({"skeleton":{"spine":"4.1.0"},"bones":[{"name":"root"},{"name":"side","parent":"root","x":10}],
  "slots":[{"name":"sq","bone":"root","attachment":"sq","color":"FF0000FF"},{"name":"glow","bone":"side","attachment":"sq","blend":"additive","color":"0000FFFF"}],
  "skins":[{"name":"default","attachments":{"sq":{"sq":{"width":20,"height":20}},"glow":{"sq":{"width":20,"height":20}}}}]})";

class SkeletonRender : public eng::gfx::testing::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    dir = std::filesystem::path(testing::TempDir()) /
          ("skeleton_render_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((dir / "page.png").string(), solid(4, 4, 255, 255, 255), &error)) << error;
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  }
  // The squares skeleton with the given atlas text, posed at (20, 24).
  std::unique_ptr<Skeleton> placed_squares(const std::string& atlas) {
    write("sq.atlas", atlas);
    auto data = load_skeleton(write("sq.json", kSquares));
    if (!data) return nullptr;
    auto sk = std::make_unique<Skeleton>(data);
    sk->set_placement({20, 24, 1, 1, 0});
    sk->update_world_transform();
    return sk;
  }
  eng::gfx::Pixels render(const Skeleton& sk, const DrawStyle& style = {}) {
    batcher->clear(eng::gfx::kBlack);
    SkeletonRenderer renderer(*batcher);
    renderer.draw(sk, style);
    batcher->flush();
    return display->read_pixels();
  }
  std::filesystem::path dir;
};

}  // namespace

TEST_F(SkeletonRender, SlotsDrawWhereTheyArePlacedWithTheirBlends) {
  auto sk = placed_squares("page.png\nsize: 4,4\nsq\nbounds: 0,0,4,4\n");
  ASSERT_TRUE(sk);
  auto p = render(*sk);
  EXPECT_TRUE(PixelNear(p, 12, 20, 255, 0, 0, 255));    // red square alone
  EXPECT_TRUE(PixelNear(p, 25, 20, 255, 0, 255, 255));  // the blue glow adds over it
  EXPECT_TRUE(PixelNear(p, 36, 20, 0, 0, 255, 255));    // glow over the black clear colour
  EXPECT_TRUE(PixelNear(p, 45, 20, 0, 0, 0, 255));
  EXPECT_TRUE(PixelNear(p, 12, 40, 0, 0, 0, 255));

  // The entity's tint and opacity, and a clip rectangle.
  DrawStyle style;
  style.tint = eng::gfx::Color{255, 255, 0};
  style.alpha = 0.5f;
  style.clip = eng::gfx::RectF{0, 0, 20, 48};
  p = render(*sk, style);
  EXPECT_TRUE(PixelNear(p, 12, 20, 128, 0, 0, 255, 2));
  EXPECT_TRUE(PixelNear(p, 25, 20, 0, 0, 0, 255));
}

TEST_F(SkeletonRender, PremultipliedPagesAreNotMultipliedTwice) {
  std::string error;
  // Half-transparent red stored premultiplied: bytes 128, 0, 0, 128.
  ASSERT_TRUE(eng::gfx::save_png((dir / "pma.png").string(), solid(4, 4, 128, 0, 0, 128), &error));
  auto sk = placed_squares("pma.png\nsize: 4,4\npma: true\nsq\nbounds: 0,0,4,4\n");
  ASSERT_TRUE(sk);
  auto p = render(*sk);
  EXPECT_TRUE(PixelNear(p, 12, 20, 128, 0, 0, 255, 2));
}

TEST_F(SkeletonRender, BrokenPagesAreNotDrawn) {
  struct Case {
    const char* atlas;
    const char* message;
  } cases[] = {
      {"missing.png\nsize: 4,4\nsq\nbounds: 0,0,4,4\n", "page image is missing"},
      {"../page.png\nsize: 4,4\nsq\nbounds: 0,0,4,4\n", "leaves the atlas folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atlas);
    skeleton_test::LogCapture log;
    auto sk = placed_squares(c.atlas);
    ASSERT_TRUE(sk);
    auto p = render(*sk);
    EXPECT_TRUE(PixelNear(p, 12, 20, 0, 0, 0, 255));
    EXPECT_TRUE(log.contains(c.message));
  }
}

// A renderer that is never asked to collect still lets go of the pages of skeletons that are gone
// once it prepares the next one: a postcard shown every few minutes must not pile up page images.
TEST_F(SkeletonRender, PreparingFreesThePagesOfSkeletonsThatAreGone) {
  SkeletonRenderer renderer(*batcher);
  const size_t before = batcher->images().count();
  for (int i = 0; i < 5; ++i) {
    write("sq.atlas", "page.png\nsize: 4,4\nsq\nbounds: 0,0,4,4\n");
    write("sq" + std::to_string(i) + ".json", kSquares);
    auto data = load_skeleton((dir / ("sq" + std::to_string(i) + ".json")).string(), (dir / "sq.atlas").string());
    ASSERT_TRUE(data);
    ASSERT_TRUE(renderer.prepare(data));
    EXPECT_EQ(batcher->images().count(), before + 1) << "only the live skeleton's page";
  }
}
