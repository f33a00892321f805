// Every scene on every shape of screen a child may hold: the tour's shots taken on phones, tablets and
// desktop windows of several sizes, each checked for parts of the window that nothing was drawn over;
// and a window resized while the game runs.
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
#include "tests/support/game_test.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kTour = fs::path(DINDOLO_SOURCE_DIR) / "tests/scenario/tour";

struct Shape {
  int w, h;
};

// The runs show this colour wherever nothing is drawn, so a bare part cannot pass for dark art.
// Where nothing is drawn the window shows the backdrop: magenta first. Art may be magenta too (a
// sparkler is), so a shot with magenta in it is taken again over cyan, and only a pixel that follows the
// backdrop both times is bare.
constexpr const char* kBackdrop = "FF00FF";
constexpr const char* kSecondBackdrop = "00FFFF";

// A pixel of the magenta (or, second, the cyan) backdrop, also where a translucent black (a dimmed
// modal) lies over it.
bool magenta(const uint8_t* p) {
  return p[0] >= 24 && p[1] * 8 <= p[0] && std::abs(p[0] - p[2]) <= 6;
}
bool cyan(const uint8_t* p) {
  return p[2] >= 24 && p[0] * 8 <= p[2] && std::abs(p[1] - p[2]) <= 6;
}

struct Bare {
  int pixels = 0;
  int top = -1, left = -1;  // the first bare pixel, rows first
};

// second: the same frame over the cyan backdrop, or null when the magenta shot alone decides.
Bare bare_pixels(const eng::gfx::Pixels& px, const eng::gfx::Pixels* second) {
  Bare b;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      const size_t at = static_cast<size_t>(y * px.width + x) * 4;
      if (!magenta(&px.rgba[at])) continue;
      if (second && !cyan(&second->rgba[at])) continue;
      if (b.pixels == 0) b.top = y, b.left = x;
      ++b.pixels;
    }
  }
  return b;
}

// Squares along the window's edges, about 12 design units a side, that are black all over: a band
// filled with black is as bare to a child as an empty one. Dark art inside the window (a piano's keys,
// a phone's screen) is left alone.
int black_edge_squares(const eng::gfx::Pixels& px) {
  const int side = std::max(8, static_cast<int>(12 * std::min(px.width / 576.0, px.height / 1024.0)));
  const int last_x = (px.width / side - 1) * side, last_y = (px.height / side - 1) * side;
  int black_squares = 0;
  for (int y0 = 0; y0 + side <= px.height; y0 += side) {
    for (int x0 = 0; x0 + side <= px.width; x0 += side) {
      if (x0 != 0 && y0 != 0 && x0 != last_x && y0 != last_y) continue;
      bool black = true;
      for (int y = y0; y < y0 + side && black; ++y) {
        const uint8_t* row = &px.rgba[static_cast<size_t>(y * px.width + x0) * 4];
        for (int x = 0; x < side && black; ++x)
          black = row[4 * x] <= 8 && row[4 * x + 1] <= 8 && row[4 * x + 2] <= 8;
      }
      black_squares += black;
    }
  }
  return black_squares;
}

// Pixels along the window's edges brighter than any art dimmed by half can be: a menu's dimming that
// stops short of the window's edges.
int bright_edge_pixels(const eng::gfx::Pixels& px) {
  int bright = 0;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      if (x > 1 && y > 1 && x < px.width - 2 && y < px.height - 2) continue;
      const uint8_t* p = &px.rgba[static_cast<size_t>(y * px.width + x) * 4];
      bright += std::max({p[0], p[1], p[2]}) > 150;
    }
  }
  return bright;
}

class DisplayShapes : public GameTest, public ::testing::WithParamInterface<Shape> {
 protected:
  struct Shot {
    std::string scene, path;
    long frame;
    bool dark_edges;  // the scene draws black along the edges on purpose (the runner's cinema bars)
    bool dimmed;      // a menu dims everything behind it, to the window's edges
  };

  // Plays one tour route on this shape up to its last shot; checks the scene that is up in each shot's
  // frame and returns the shots.
  std::vector<Shot> play(const json& route, Shape shape, const std::vector<json>& script,
                         const char* backdrop = kBackdrop) {
    const std::string name = route.at("name");
    reset_save();
    forget_language();
    GameInput in;
    const json seeded = route.value("save", json::object());
    for (auto& [file, text] : seeded.items()) in.save_files[file] = text.get<std::string>();
    std::vector<Shot> shots;
    long last = 0;
    for (auto& s : route.value("shots", json::array())) {
      Shot shot{s.at("scene"),
                (root / (name + "_" + std::to_string(shots.size()) + "_" + backdrop + ".png")).string(),
                s.at("frame").get<long>(), s.contains("dark_edges"), s.value("dimmed", false)};
      in.screenshots.emplace_back(shot.frame, shot.path);
      last = std::max(last, shot.frame);
      shots.push_back(shot);
    }
    in.frames = last + 1;
    in.script = script;
    in.seed = route.value("seed", 3);
    in.clock = route.value("clock", "2026-12-30T10:00:00");
    in.platform = route.value("platform", "android");
    in.device_language = route.value("device_language", "en");
    in.options = {"--display", std::to_string(shape.w) + "x" + std::to_string(shape.h), "--backdrop",
                  backdrop};
    const auto r = run(in);
    EXPECT_EQ(r.rc, 0) << name << "\n" << r.err;
    for (auto& shot : shots) EXPECT_EQ(r.scene_at(shot.frame), shot.scene) << name << " frame " << shot.frame;
    return shots;
  }

  static eng::gfx::Pixels load(const std::string& path) {
    eng::gfx::Pixels px;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(path, &px, &error)) << path << ": " << error;
    return px;
  }

  // again: the same shot over the second backdrop, taken when this one shows magenta.
  void expect_covered(const Shot& shot, Shape shape, const std::string& what, const Shot* again = nullptr) {
    const eng::gfx::Pixels px = load(shot.path);
    ASSERT_EQ(px.width, shape.w) << what;
    ASSERT_EQ(px.height, shape.h) << what;
    eng::gfx::Pixels second;
    if (again) {
      second = load(again->path);
      ASSERT_EQ(second.rgba.size(), px.rgba.size()) << what;
    }
    const Bare bare = bare_pixels(px, again ? &second : nullptr);
    const int black = shot.dark_edges ? 0 : black_edge_squares(px);
    EXPECT_EQ(bare.pixels, 0) << what << " at " << shape.w << "x" << shape.h
                              << " leaves parts of the window bare, the first at window pixel (" << bare.left
                              << ", " << bare.top << ")";
    EXPECT_EQ(black, 0) << what << " at " << shape.w << "x" << shape.h
                        << " shows black bands along the edges";
    if (shot.dimmed) {
      EXPECT_EQ(bright_edge_pixels(px), 0)
          << what << " at " << shape.w << "x" << shape.h
          << ": the dimming behind the menu stops short of the window's edges";
    }
  }
};

TEST_P(DisplayShapes, EveryTourSceneFillsTheWholeWindow) {
  const Shape shape = GetParam();
  std::ifstream in(kTour / "routes.json");
  json routes = json::parse(in).at("routes");
  int checked = 0;
  for (auto& route : routes) {
    if (route.value("shots", json::array()).empty()) continue;
    SCOPED_TRACE(route.value("name", ""));
    const auto script = read_lines(kTour / route.at("script").get<std::string>());
    const auto shots = play(route, shape, script);
    bool any_magenta = false;
    for (auto& shot : shots) any_magenta = any_magenta || bare_pixels(load(shot.path), nullptr).pixels > 0;
    const auto again = any_magenta ? play(route, shape, script, kSecondBackdrop) : std::vector<Shot>{};
    for (size_t i = 0; i < shots.size(); ++i) {
      expect_covered(shots[i], shape, shots[i].scene, again.empty() ? nullptr : &again[i]);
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
  json route = json::object();
  route["name"] = "turns";
  route["save"] = json::object({{"lang_new.ini", "[main]\nlang=en\n"}});
  route["shots"] = json::array();
  for (auto [frame, scene] : {std::pair{140, "main"}, {250, "main"}, {360, "main"}, {520, "list_new"}})
    route["shots"].push_back(json::object({{"frame", frame}, {"scene", scene}}));
  const std::vector<json> turns{
      {{"frame", 150}, {"display", {1920, 1080}}},
      {{"frame", 260}, {"display", {1080, 2340}}},
      {{"frame", 370}, {"display", {2048, 1536}}},
      tap(400, kCallX, kRowY),  // nothing dialled: the call button opens the phone book
  };
  auto shots = play(route, Shape{576, 1024}, turns);
  ASSERT_EQ(shots.size(), 4u);
  expect_covered(shots[0], {576, 1024}, "before turning");
  expect_covered(shots[1], {1920, 1080}, "landscape");
  expect_covered(shots[2], {1080, 2340}, "tall portrait");
  expect_covered(shots[3], {2048, 1536}, "phone book on a tablet");
}

}  // namespace
