// The winter skin: switched on by its button, built in on the desktop and iOS, downloaded on Android
// and applied again at the next start; taken off only by the notice's button, which closes the game.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gfx/png.h"
#include "tests/support/game_test.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const json kSkinButton = tap(40, 416, 66);

class WinterSkin : public GameTest {
 protected:
  // What lies under a point of the last frame: the phone body's rim shows the skin's colour.
  std::array<int, 3> pixel(const fs::path& png, int x, int y) {
    eng::gfx::Pixels px;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(png.string(), &px, &error)) << error;
    const uint8_t* p = px.at(x, y);
    return {p[0], p[1], p[2]};
  }
  int log_count(const GameRecord& r, const std::string& start) const {
    int n = 0;
    for (const auto& l : r.log) n += l.value("text", "").rfind(start, 0) == 0;
    return n;
  }
  std::string packs() const { return std::string("file://") + DINDOLO_PACKS_DIR; }
};

TEST_F(WinterSkin, TheDesktopButtonDressesThePhoneForThisRunOnly) {
  const auto after = root / "after.png";
  auto r = run(60, {kSkinButton}, "--platform desktop --screenshot 59:" + after.string());
  EXPECT_EQ(r.global()["skin"], "hw_");
  EXPECT_TRUE(fs::exists(root / "save/skin.on"));
  const auto rim = pixel(after, 300, 1000 - 40);
  EXPECT_GT(rim[2], rim[0]) << "the phone body turned from coral to winter blue";

  // A built-in skin is not applied again at the next start.
  auto next = run(30, {}, "--platform desktop");
  EXPECT_EQ(next.global()["skin"], "");
}

TEST_F(WinterSkin, TheConfigurationHidesTheButtonUnlessOneSkinIsSwitchedOn) {
  struct Case {
    const char* config;
    bool shown;
  } cases[] = {{nullptr, true},
               {R"({"ny_skin":"0","hw_skin":"0"})", false},
               {R"({"hw_skin":"1"})", true},
               {R"({"ny_skin":"0","hw_skin":1})", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "no config.bin");
    TearDown();
    SetUp();
    if (c.config) save_file("config.bin", c.config);
    auto r = run(60, {kSkinButton}, "--platform desktop");
    EXPECT_EQ(r.global()["skin"] == "hw_", c.shown);
  }
}

TEST_F(WinterSkin, AndroidDownloadsTheBundleAndAppliesItAgainAtTheNextStart) {
  auto r = run(120, {kSkinButton}, "--pack-source " + packs());
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.global()["skin"], "hw_");
  EXPECT_TRUE(fs::exists(root / "save/skin.zip"));
  EXPECT_TRUE(fs::exists(root / "save/spr/hw_spr_phone_0.png"));
  EXPECT_GT(r.entered("main", 40), 40) << "the phone is built again in its skin";

  auto next = run(30, {}, "--pack-source " + packs());
  EXPECT_EQ(next.global()["skin"], "hw_");
  EXPECT_EQ(next.scenes.size(), 1u) << "applied without a scene switch";
}

TEST_F(WinterSkin, ALeftoverBundleWithoutItsPicturesIsNoSkin) {
  save_file("skin.zip", "PK");
  auto r = run(30);
  EXPECT_EQ(r.global()["skin"], "");
  EXPECT_EQ(r.scenes.size(), 1u);
  EXPECT_TRUE(r.misses.empty());
}

TEST_F(WinterSkin, OfflineItTriesFourTimesThenGivesUpAndTheButtonWorksAgain) {
  auto r = run(200, {kSkinButton, tap(150, 416, 66)}, "--network off --pack-source " + packs());
  EXPECT_EQ(r.global()["skin"], "");
  EXPECT_EQ(log_count(r, "Ошибка сети! "), 8) << "one try and three retries for each press";
  EXPECT_FALSE(fs::exists(root / "save/skin.zip"));
}

TEST_F(WinterSkin, AMissingOrBrokenBundleIsDeletedAndNothingChanges) {
  fs::create_directories(root / "packs");
  put(root / "packs/skin_hw.zip", "not a zip at all");
  for (const char* source : {"empty", "packs"}) {
    SCOPED_TRACE(source);
    auto r = run(120, {kSkinButton}, "--pack-source file://" + (root / source).string());
    EXPECT_EQ(r.global()["skin"], "");
    EXPECT_FALSE(fs::exists(root / "save/skin.zip"));
    EXPECT_FALSE(fs::exists(root / "save/spr"));
  }
}

TEST_F(WinterSkin, TheNoticeTakesTheSkinOffAndClosesTheGame) {
  // First a press outside the notice's button: the notice goes and nothing changes.
  auto r = run(200, {kSkinButton, tap(80, 416, 66), tap(120, 500, 900)}, "--platform desktop");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.state["frame"], 200);
  EXPECT_EQ(r.global()["skin"], "hw_");
  EXPECT_TRUE(fs::exists(root / "save/skin.on"));

  // Then the button itself: the files go and the run ends after that frame.
  r = run(400, {kSkinButton, tap(80, 416, 66), tap(120, 238, 562)}, "--platform desktop");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.state["frame"], 121) << "ended right after the press";
  EXPECT_FALSE(fs::exists(root / "save/skin.on"));
}

}  // namespace
