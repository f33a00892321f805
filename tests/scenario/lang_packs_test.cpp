// Voice packs fetched by the game program from a pack source: a loopback HTTP server, a folder of
// packs, and no network at all. Headless downloads move on by a fixed amount a frame, so what the
// screen shows at each frame follows from the pack's size alone.
#include <gtest/gtest.h>

#include <map>

#include "engine/gfx/png.h"
#include "tests/engine/services/support.h"
#include "tests/support/game_test.h"

namespace {
namespace fs = std::filesystem;

std::string built_pack(const std::string& code) {
  return svc_test::read_text(fs::path(DINDOLO_PACKS_DIR) / (code + ".zip"));
}

// Serves "/<code>.zip" with its length.
class PackServer {
 public:
  explicit PackServer(std::map<std::string, std::string> packs) : packs_(std::move(packs)) {
    server_.http().Get(R"(/(\w+)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = packs_.find(req.matches[1]);
      if (it == packs_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/zip");
    });
    server_.start();
  }
  std::string url() const { return server_.url(""); }

 private:
  std::map<std::string, std::string> packs_;
  svc_test::LoopbackServer server_;
};

// Runs on the Android build from an empty save area: no language chosen yet.
using LangPacks = FreshInstallTest;

// Is the pixel part of the bar's green fill?
bool green(const eng::gfx::Pixels& p, int x, int y) {
  const uint8_t* c = p.at(x, y);
  return c[1] > c[0] + 40 && c[1] > c[2] + 40;
}

TEST_F(LangPacks, AGermanDeviceDownloadsOverHttpWithTheProgressBarThenSpeaksGerman) {
  PackServer server({{"de", built_pack("de")}});
  // A shot every 5 frames while the pack comes in.
  std::vector<nlohmann::json> script;
  for (long f = 5; f <= 100; f += 5)
    script.push_back({{"frame", f}, {"screenshot", (root / ("bar_" + std::to_string(f) + ".png")).string()}});
  auto r = play(200, script, {"--device-language", "de", "--pack-source", server.url()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "de");
  EXPECT_TRUE(r.in_save("de/one.ogg"));
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"de"}})"});

  // On the way the fill, on the 436 pixels from x = 71, stood half across and short of the end.
  const int y = 200 + 35;
  long half_at = -1;
  for (long f = 5; f <= 100 && half_at < 0; f += 5) {
    eng::gfx::Pixels shot;
    std::string error;
    if (r.scene_at(f) != "lang") continue;
    ASSERT_TRUE(eng::gfx::load_png((root / ("bar_" + std::to_string(f) + ".png")).string(), &shot, &error))
        << error;
    if (green(shot, 71 + 200, y) && green(shot, 71 + 40, y) && !green(shot, 71 + 400, y)) half_at = f;
  }
  EXPECT_GE(half_at, 0) << "no shot of the language screen showed the bar half across";
  EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{});
}

TEST_F(LangPacks, BackDuringADownloadCancelsItAndTheScreenStays) {
  // The chosen pack has vanished since the last run, so the screen fetches it again at once.
  save_file("lang_new.ini", "[main]\nlang=fr\n");
  PackServer server({{"fr", built_pack("fr")}});
  // Back while the pack is still coming; then the list is up: "fr" (the current one) first, then
  // English, the installed one.
  auto r = play(200, {key(15, "back"), tap(120, slot_x(1), slot_y(1))},
                {"--device-language", "ja", "--pack-source", server.url()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "en");
  EXPECT_FALSE(r.in_save("fr"));
  EXPECT_EQ(r.params_of("parent_corner"),
            std::vector<std::string>{R"({"pc":{"language":{"langauge_tap":"en"}}})"});
}

TEST_F(LangPacks, APackWithAPathOutsideItsFolderIsRefusedAndNothingIsWrittenOutside) {
  const fs::path packs = root / "packs";
  fs::create_directories(packs);
  svc_test::make_zip(packs / "de.zip", {{"de/one.ogg", "not really a sound"},
                                        {"../../evil.txt", "outside"},
                                        {"de/../../../evil2.txt", "outside too"}});
  auto r = play(60, {}, {"--device-language", "de", "--pack-source", "file://" + packs.string()});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang"}));
  EXPECT_EQ(r.current_mod(), "xx");
  EXPECT_TRUE(r.played("game_sounds/language_download_error/de/language_download.ogg"));
  EXPECT_FALSE(r.in_save("de"));
  for (auto& f : svc_test::files_under(root)) EXPECT_EQ(f.find("evil"), std::string::npos) << f;
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt"));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil2.txt"));
}

TEST_F(LangPacks, OfflineTheScreenSpeaksTheFailureAndShowsTheBanner) {
  struct Case {
    std::vector<nlohmann::json> script;
    std::vector<std::string> options;
    std::string voice;
  } cases[] = {
      // A French device with no network at the first start.
      {{}, {"--device-language", "fr", "--network", "off"}, "fr"},
      // The network goes away while the list is up; the next test of it, two seconds on, sees that.
      {{{{"frame", 5}, {"network", false}}, tap(200, slot_x(4), slot_y(4))},
       {"--device-language", "ja"},
       "de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voice);
    reset_save();
    auto r = play(230, c.script, c.options);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang"}));
    EXPECT_TRUE(r.played("game_sounds/language_download_error/" + c.voice + "/language_download.ogg"));
    EXPECT_FALSE(r.in_save(c.voice));
    EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{}) << "the banner, the icons, the voice";
  }
}

}  // namespace
