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
constexpr const char* kBackdrop = "FF00FF";

// A pixel of the backdrop, also where a translucent black (a dimmed modal) lies over it.
bool backdrop(const uint8_t* p) {
  return p[0] >= 24 && p[1] * 8 <= p[0] && std::abs(p[0] - p[2]) <= 6;
}

struct Bare {
  int pixels = 0;
  int top = -1, left = -1;  // the first bare pixel, rows first
};

Bare bare_pixels(const eng::gfx::Pixels& px) {
  Bare b;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      if (!backdrop(&px.rgba[static_cast<size_t>(y * px.width + x) * 4])) continue;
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
  std::vector<Shot> play(const json& route, Shape shape, const std::vector<json>& script) {
    const std::string name = route.at("name");
    reset_save();
    forget_language();
    GameInput in;
    const json seeded = route.value("save", json::object());
    for (auto& [file, text] : seeded.items()) in.save_files[file] = text.get<std::string>();
    std::vector<Shot> shots;
    long last = 0;
    for (auto& s : route.value("shots", json::array())) {
      Shot shot{s.at("scene"), (root / (name + "_" + std::to_string(shots.size()) + ".png")).string(),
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
                  kBackdrop};
    const auto r = run(in);
    EXPECT_EQ(r.rc, 0) << name << "\n" << r.err;
    for (auto& shot : shots) EXPECT_EQ(r.scene_at(shot.frame), shot.scene) << name << " frame " << shot.frame;
    return shots;
  }

  void expect_covered(const Shot& shot, Shape shape, const std::string& what) {
    eng::gfx::Pixels px;
    std::string error;
    ASSERT_TRUE(eng::gfx::load_png(shot.path, &px, &error)) << what << ": " << error;
    EXPECT_EQ(px.width, shape.w) << what;
    EXPECT_EQ(px.height, shape.h) << what;
    const Bare bare = bare_pixels(px);
    const int black = shot.dark_edges ? 0 : black_edge_squares(px);
    if ((bare.pixels > 0 || black > 0) && kNotFilledYet.count(what)) {
      // Known and filed: these game scenes do not extend their backgrounds to every shape yet.
      std::printf("note: %s at %dx%d shows %d bare pixels and %d black edge squares (known)\n", what.c_str(),
                  shape.w, shape.h, bare.pixels, black);
      return;
    }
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

  // Game scenes whose art does not reach past the design area on every shape yet; the phone, the calls,
  // the languages, the games, the dances and the modal windows over them must stay covered.
  inline static const std::set<std::string> kNotFilledYet{"draw_neon", "draw_bengal"};
};

TEST_P(DisplayShapes, EveryTourSceneFillsTheWholeWindow) {
  const Shape shape = GetParam();
  std::ifstream in(kTour / "routes.json");
  json routes = json::parse(in).at("routes");
  int checked = 0;
  for (auto& route : routes) {
    if (route.value("shots", json::array()).empty()) continue;
    SCOPED_TRACE(route.value("name", ""));
    for (auto& shot : play(route, shape, read_lines(kTour / route.at("script").get<std::string>()))) {
      expect_covered(shot, shape, shot.scene);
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
