#pragma once
// The colouring game in the test's process over the real generated data tree: a main scene of the
// application-wide entities, from which the test enters live_coloring. Test pictures (plain squares as
// regions) can be planted in the save area, where the game looks first.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/global.h"
#include "drawing/colouring/frame.h"
#include "drawing/colouring/palette.h"
#include "drawing/colouring/picture.h"
#include "engine/app/world.h"
#include "engine/gfx/png.h"
#include "tests/support/live_game.h"

class ColouringRun : public LiveGameTest {
 protected:
  // A square region of a test picture, in scene units as placed on screen.
  struct Square {
    int region;
    double cx, cy, w, h;
  };

  void SetUp() override {
    LiveGameTest::SetUp();
    // The generated tree, entry by entry, so that the test may still add files of its own.
    for (const auto& e : std::filesystem::directory_iterator(DINDOLO_DATA_DIR))
      std::filesystem::create_directory_symlink(e.path(), root / "data" / e.path().filename());
    // No rate prompt over the phone while the test waits on it.
    save_file("rate.dat", "-1");
    save_file("lang_new.ini", "[main]\nlang=\"en\"\n");
  }

  void boot_game(int w = 576, int h = 1024) {
    boot(w, h, "android");
    define("main", main_entities());
    start("main");
  }

  // Enters the colouring scene and runs until it takes taps.
  ::scene& enter() {
    engine->world().go_to("live_coloring");
    frames(1);
    entered = frame();
    auto* p = picture();
    EXPECT_TRUE(p) << "no colouring picture after entering the scene";
    // The frame takes presses once it has settled; the swatches have chosen their colour by then.
    EXPECT_TRUE(run_until([&] { return frame_entity() && frame_entity()->down; }, 30));
    return *p;
  }
  ::scene* picture() { return engine->world().first<::scene>(); }
  alive_coloring_frame* frame_entity() { return engine->world().first<alive_coloring_frame>(); }
  bntPlayStop* play_button() { return engine->world().first<bntPlayStop>(); }
  color_sel* swatch(int numb) {
    color_sel* found = nullptr;
    engine->world().each<color_sel>([&](color_sel& s) {
      if (s.numb == numb) found = &s;
    });
    return found;
  }

  // A press and a lift, as a finger does; runs until the lift has been seen.
  void tap(double x, double y, int device = 0, int hold = 2) {
    const long f = frame();
    down(f, device, x, y);
    up(f + hold, device);
    frames(hold + 1);
  }
  void tap_swatch(int numb) {
    auto* s = swatch(numb);
    ASSERT_TRUE(s);
    tap(s->x, s->y);
  }
  // Runs frames until the condition holds (true) or `limit` frames pass (false).
  bool run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  long sound_frame(const std::string& op, const std::string& name, long from = 0) const {
    for (auto& s : sounds)
      if (s["op"] == op && s["name"] == name && s["frame"].get<long>() >= from) return s["frame"].get<long>();
    return -1;
  }
  bool saved_exists(const std::string& path) const { return std::filesystem::exists(root / "save" / path); }

  // Writes a skeleton whose region slots are plain white squares as anim_scene_<name>.json for every
  // picture name, so whichever the cycle picks is this one. Also a line-art slot "outline".
  void plant_picture(const std::vector<Square>& squares, double action_seconds = 4) {
    nlohmann::json slots = nlohmann::json::array(), atts = nlohmann::json::object();
    for (const auto& s : squares) {
      const std::string name = "slot" + std::to_string(s.region);
      slots.push_back({{"name", name}, {"bone", "root"}, {"attachment", "sq"}});
      atts[name] = {{"sq",
                     {{"x", (s.cx - 280) / ::scene::kScale},
                      {"y", -(s.cy - 470) / ::scene::kScale},
                      {"width", s.w / ::scene::kScale},
                      {"height", s.h / ::scene::kScale}}}};
    }
    slots.push_back({{"name", "outline"}, {"bone", "root"}, {"attachment", "sq"}});
    atts["outline"] = {{"sq", {{"x", 0}, {"y", 260}, {"width", 20}, {"height", 20}}}};
    auto pinned = [](double t) {
      return nlohmann::json{
          {"bones", {{"spin", {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", t}, {"angle", 0}}}}}}}}};
    };
    nlohmann::json doc = {{"skeleton", {{"spine", "3.8.99"}, {"images", "./"}}},
                          {"bones", {{{"name", "root"}}, {{"name", "spin"}, {"parent", "root"}}}},
                          {"slots", slots},
                          {"skins", {{{"name", "default"}, {"attachments", atts}}}},
                          {"animations", {{"start", pinned(1)}, {"action", pinned(action_seconds)}}}};
    for (std::string p : {"cat", "pony", "plane"}) {
      const std::string stem = "asets/live_coloring/anim_scene_" + p;
      save_file(stem + ".json", doc.dump());
      save_file(stem + ".atlas",
                "anim_scene_" + p +
                    ".png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                    "sq\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n"
                    "  offset: 0, 0\n  index: -1\n");
      eng::gfx::Pixels page{16, 16, std::vector<uint8_t>(16 * 16 * 4, 255)};
      std::string error;
      std::filesystem::create_directories(root / "save/asets/live_coloring");
      ASSERT_TRUE(eng::gfx::save_png((root / "save" / (stem + ".png")).string(), page, &error)) << error;
    }
  }

  // Ten squares well inside the frame, clear of its buttons: regions 1..10.
  static std::vector<Square> ten_squares() {
    std::vector<Square> out;
    for (int i = 0; i < 10; ++i) out.push_back({i + 1, 130.0 + 80 * (i % 5), 330.0 + 110 * (i / 5), 60, 60});
    return out;
  }

  long entered = -1;
};
