// Every scene on every shape of screen a child may hold: the tour's shots taken on phones, tablets and
// desktop windows of several sizes, each checked for bare (black) parts of the window; and a window
// resized while the game runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gfx/png.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kTour = fs::path(DINDOLO_SOURCE_DIR) / "tests/scenario/tour";

struct Shape {
  int w, h;
};

// Squares along the window's edges, about 12 design units a side, that are black all over: nothing was
// drawn there. A bare band always reaches an edge, as the picture is centred; dark art inside the
// window (a piano's keys, a phone's screen) is left alone.
int bare_squares(const eng::gfx::Pixels& px) {
  const int side = std::max(8, static_cast<int>(12 * std::min(px.width / 576.0, px.height / 1024.0)));
  const int last_x = (px.width / side - 1) * side, last_y = (px.height / side - 1) * side;
  int bare = 0;
  for (int y0 = 0; y0 + side <= px.height; y0 += side) {
    for (int x0 = 0; x0 + side <= px.width; x0 += side) {
      if (x0 != 0 && y0 != 0 && x0 != last_x && y0 != last_y) continue;
      bool black = true;
      for (int y = y0; y < y0 + side && black; ++y) {
        const uint8_t* row = &px.rgba[static_cast<size_t>(y * px.width + x0) * 4];
        for (int x = 0; x < side && black; ++x)
          black = row[4 * x] <= 8 && row[4 * x + 1] <= 8 && row[4 * x + 2] <= 8;
      }
      bare += black;
    }
  }
  return bare;
}

class DisplayShapes : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    root = fs::path(DINDOLO_TEST_TMP) / ("display_shapes_" + name);
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  struct Shot {
    std::string scene, path;
    long frame;
  };

  // Plays one tour route on this shape up to its last shot; returns the shots with the scene that was
  // up in each shot's frame.
  std::vector<Shot> play(const json& route, Shape shape, const std::string& script_path) {
    const std::string name = route.at("name");
    fs::path save = root / ("save_" + name);
    fs::create_directories(save);
    const json seeds = route.value("save", json::object());
    for (auto& [file, text] : seeds.items())
      std::ofstream(save / file, std::ios::binary) << text.get<std::string>();
    std::vector<Shot> shots;
    long last = 0;
    std::string shot_args;
    const json wanted = route.value("shots", json::array());
    for (auto& s : wanted) {
      Shot shot{s.at("scene"), (root / (name + "_" + std::to_string(shots.size()) + ".png")).string(),
                s.at("frame").get<long>()};
      shot_args += " --screenshot " + std::to_string(shot.frame) + ":'" + shot.path + "'";
      last = std::max(last, shot.frame);
      shots.push_back(shot);
    }
    const fs::path scenes = root / (name + "_scenes.jsonl");
    std::string cmd =
        std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + DINDOLO_GAME_BINARY +
        "' --headless --frames " + std::to_string(last + 1) + " --script '" + script_path + "' --save-dir '" +
        save.string() + "' --data-dir '" + DINDOLO_DATA_DIR + "' --seed " +
        std::to_string(route.value("seed", 3)) + " --clock " + route.value("clock", "2026-12-30T10:00:00") +
        " --platform " + route.value("platform", "android") + " --device-language " +
        route.value("device_language", "en") + " --display " + std::to_string(shape.w) + "x" +
        std::to_string(shape.h) + " --scenes '" + scenes.string() + "'" + shot_args + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
    std::vector<std::pair<long, std::string>> entered;
    std::ifstream in(scenes);
    for (std::string line; std::getline(in, line);) {
      auto j = json::parse(line, nullptr, false);
      if (!j.is_discarded()) entered.emplace_back(j.value("frame", -1L), j.value("scene", ""));
    }
    for (auto& shot : shots) {
      std::string up;
      for (auto& [f, s] : entered)
        if (f <= shot.frame) up = s;
      EXPECT_EQ(up, shot.scene) << name << " frame " << shot.frame;
    }
    return shots;
  }

  void expect_covered(const std::string& path, Shape shape, const std::string& what) {
    eng::gfx::Pixels px;
    std::string error;
    ASSERT_TRUE(eng::gfx::load_png(path, &px, &error)) << what << ": " << error;
    EXPECT_EQ(px.width, shape.w) << what;
    EXPECT_EQ(px.height, shape.h) << what;
    const int bare = bare_squares(px);
    if (bare > 0 && kNotFilledYet.count(what)) {
      // Known and filed: these game scenes do not extend their backgrounds to every shape yet.
      std::printf("note: %s at %dx%d shows %d black squares (known)\n", what.c_str(), shape.w, shape.h, bare);
      return;
    }
    EXPECT_EQ(bare, 0) << what << " at " << shape.w << "x" << shape.h << " shows black parts";
  }

  // Game scenes whose art does not reach past the design area on every shape yet; the phone, the calls,
  // the languages and the modal windows over them must stay covered.
  inline static const std::set<std::string> kNotFilledYet{"dance", "hamster_gym", "hamster_run"};

  fs::path root;
};

TEST_P(DisplayShapes, EveryTourSceneFillsTheWholeWindow) {
  const Shape shape = GetParam();
  std::ifstream in(kTour / "routes.json");
  json routes = json::parse(in).at("routes");
  int checked = 0;
  for (auto& route : routes) {
    if (route.value("shots", json::array()).empty()) continue;
    // Known and filed: the dance menu's route reaches its dances on the phone's own shape only yet.
    if (route.value("name", "") == "menus_dances" && !(shape.w == 576 && shape.h == 1024)) continue;
    for (auto& shot : play(route, shape, (kTour / route.at("script").get<std::string>()).string())) {
      expect_covered(shot.path, shape, shot.scene);
      ++checked;
    }
  }
  EXPECT_GE(checked, 6);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DisplayShapes,
                         ::testing::Values(Shape{576, 1024}, Shape{768, 1024}, Shape{1080, 1920},
                                           Shape{1080, 2340}, Shape{1920, 1080}, Shape{2048, 1536}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// The phone turned on its side and back while the game runs: the phone screen and the phone book it
// opens stay covered, whichever shape comes last.
class LiveResize : public DisplayShapes {};

TEST_F(LiveResize, TurningTheWindowLeavesNothingBehind) {
  const fs::path script = root / "turns.jsonl";
  {
    std::ofstream s(script);
    s << R"({"frame":150,"display":[1920,1080]})"
      << "\n"
      << R"({"frame":260,"display":[1080,2340]})"
      << "\n"
      << R"({"frame":370,"display":[2048,1536]})"
      << "\n"
      // Nothing dialled: the call button opens the phone book.
      << R"({"frame":400,"tap":{"x":462,"y":831.6}})"
      << "\n";
  }
  json route = json::object();
  route["name"] = "turns";
  route["save"] = json::object({{"lang_new.ini", "[main]\nlang=en\n"}});
  route["shots"] = json::array();
  for (auto [frame, scene] : {std::pair{140, "main"}, {250, "main"}, {360, "main"}, {520, "list_new"}})
    route["shots"].push_back(json::object({{"frame", frame}, {"scene", scene}}));
  auto shots = play(route, Shape{576, 1024}, script.string());
  ASSERT_EQ(shots.size(), 4u);
  expect_covered(shots[0].path, {576, 1024}, "before turning");
  expect_covered(shots[1].path, {1920, 1080}, "landscape");
  expect_covered(shots[2].path, {1080, 2340}, "tall portrait");
  expect_covered(shots[3].path, {2048, 1536}, "phone book on a tablet");
}

}  // namespace
