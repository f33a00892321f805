// Voice packs fetched by the game program from a pack source: a loopback HTTP server that holds a
// download half-way, a folder of packs, and no network at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "engine/gfx/png.h"
#include "tests/engine/services/support.h"
#include "tests/languages/run_game.h"

namespace {
namespace fs = std::filesystem;
using lang_test::GameRun;
using lang_test::key;
using lang_test::slot_x;
using lang_test::slot_y;
using lang_test::tap;
using lang_test::test_name;

std::string built_pack(const std::string& code) {
  return svc_test::read_text(fs::path(DINDOLO_PACKS_DIR) / (code + ".zip"));
}

// Serves "/<code>.zip" with its length; sends the first half, then holds the rest until `gate` exists
// (or for at most ten seconds, or until the server stops).
class HeldPackServer {
 public:
  HeldPackServer(std::map<std::string, std::string> packs, fs::path gate)
      : packs_(std::move(packs)), gate_(std::move(gate)) {
    server_.http().Get(R"(/(\w+)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = packs_.find(req.matches[1]);
      if (it == packs_.end()) {
        res.status = 404;
        return;
      }
      const std::string* body = &it->second;
      res.set_content_provider(body->size(), "application/zip",
                               [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t half = body->size() / 2;
                                 if (offset >= half) wait_for_gate();
                                 size_t end =
                                     offset < half ? std::min(offset + length, half) : offset + length;
                                 end = std::min(end, body->size());
                                 return sink.write(body->data() + offset, end - offset);
                               });
    });
    server_.start();
  }
  std::string url() const { return server_.url(""); }

 private:
  void wait_for_gate() {
    for (int i = 0; i < 1000 && !server_.stopping() && !fs::exists(gate_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::map<std::string, std::string> packs_;
  fs::path gate_;
  svc_test::LoopbackServer server_;
};

// Is the pixel part of the bar's green fill?
bool green(const eng::gfx::Pixels& p, int x, int y) {
  const uint8_t* c = p.at(x, y);
  return c[1] > c[0] + 40 && c[1] > c[2] + 40;
}

// Loads a screenshot the running game writes: it may not be there yet, or still be half written.
bool load_shot(const fs::path& shot, eng::gfx::Pixels* pixels, const std::atomic<bool>& run_over) {
  std::string error;
  for (;;) {
    const bool over = run_over;
    if (fs::exists(shot) && eng::gfx::load_png(shot.string(), pixels, &error)) return true;
    if (over) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(LangPacks, AGermanDeviceDownloadsOverHttpWithTheProgressBarThenSpeaksGerman) {
  GameRun game(test_name());
  const fs::path gate = game.dir() / "seen";
  HeldPackServer server({{"de", built_pack("de")}}, gate);
  // Shots every 10 frames while the second half is held. The creep alone takes three steps, a second
  // apart, to cover half the bar: a half-full bar in these first 170 frames is the real half.
  std::vector<nlohmann::json> script;
  std::vector<std::pair<long, fs::path>> shots;
  for (long f = 30; f <= 170; f += 10) {
    shots.emplace_back(f, game.dir() / ("bar_" + std::to_string(f) + ".png"));
    script.push_back({{"frame", f}, {"screenshot", shots.back().second.string()}});
  }
  const int y = 200 + 35;
  std::atomic<bool> run_over = false;
  eng::gfx::Pixels half;
  long half_at = -1;
  // The rest of the pack comes once the test has seen the bar stand half across (or the shots are over).
  std::thread watcher([&] {
    for (auto& [frame, path] : shots) {
      eng::gfx::Pixels pixels;
      if (!load_shot(path, &pixels, run_over)) break;
      if (green(pixels, 71 + 200, y)) {
        half = std::move(pixels);
        half_at = frame;
        break;
      }
    }
    std::ofstream(gate) << "seen";
  });
  // Long enough for the second half and the unpacking on a slow machine; short of the first idle call.
  auto r = game.run(800, script, {"--device-language", "de", "--pack-source", server.url()});
  run_over = true;
  watcher.join();
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "de");
  EXPECT_TRUE(fs::exists(game.save() / "de" / "one.ogg"));
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"de"}})"});

  // Half the pack has come: the fill, on the 436 pixels from x = 71, stands at least half across; it
  // creeps on past the real progress by 5 to 10 per cent a second, so it is short of the end yet.
  ASSERT_GE(half_at, 0) << "no shot up to frame 170 showed the half of the pack that had come";
  EXPECT_TRUE(green(half, 71 + 40, y));
  EXPECT_FALSE(green(half, 71 + 400, y));
  EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{});
}

TEST(LangPacks, BackDuringADownloadCancelsItAndTheScreenStays) {
  GameRun game(test_name());
  // The chosen pack has vanished since the last run, so the screen fetches it again at once.
  game.save_file("lang_new.ini", "[main]\nlang=fr\n");
  HeldPackServer server({{"fr", built_pack("fr")}}, game.dir() / "never");
  // After the cancel the list is up: "fr" (the current one) first, then English, the installed one.
  auto r = game.run(200, {key(60, "back"), tap(120, slot_x(1), slot_y(1))},
                    {"--device-language", "ja", "--pack-source", server.url()});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "en");
  EXPECT_FALSE(fs::exists(game.save() / "fr"));
  EXPECT_EQ(r.params_of("parent_corner"),
            std::vector<std::string>{R"({"pc":{"language":{"langauge_tap":"en"}}})"});
}

TEST(LangPacks, APackWithAPathOutsideItsFolderIsRefusedAndNothingIsWrittenOutside) {
  GameRun game(test_name());
  const fs::path packs = game.dir() / "packs";
  fs::create_directories(packs);
  svc_test::make_zip(packs / "de.zip", {{"de/one.ogg", "not really a sound"},
                                        {"../../evil.txt", "outside"},
                                        {"de/../../../evil2.txt", "outside too"}});
  auto r = game.run(60, {}, {"--device-language", "de", "--pack-source", "file://" + packs.string()});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang"}));
  EXPECT_EQ(r.current_mod(), "xx");
  EXPECT_TRUE(r.played("game_sounds/language_download_error/de/language_download.ogg"));
  EXPECT_FALSE(fs::exists(game.save() / "de"));
  for (auto& f : svc_test::files_under(game.dir())) EXPECT_EQ(f.find("evil"), std::string::npos) << f;
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt"));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil2.txt"));
}

TEST(LangPacks, OfflineTheScreenSpeaksTheFailureAndShowsTheBanner) {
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
    GameRun game(test_name());
    auto r = game.run(230, c.script, c.options);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang"}));
    EXPECT_TRUE(r.played("game_sounds/language_download_error/" + c.voice + "/language_download.ogg"));
    EXPECT_FALSE(fs::exists(game.save() / c.voice));
    EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{}) << "the banner, the icons, the voice";
  }
}

}  // namespace
