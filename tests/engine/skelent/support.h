/*
 * Each test gets its own folder tree, filled before any engine exists, and the engine is built on
 * demand against that tree. A test calls make_engine first, since dancer and run go through the
 * engine pointer, which is null until then. Records on the misses channel land in a vector that
 * tests compare with the loads they tried.
 */
#pragma once
// A tiny skeleton written into a scratch data tree, and an engine whose game paths read from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/gfx/png.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace skelent_test {

// One red 20x20 square on the root, a hidden slot on a bone 10 to the right. "loop" lasts 30 frames
// with the event "beat" at frame 15; "once" lasts 10 frames.
inline const char* kDancer =
    R"({"skeleton":{"spine":"4.1.0"},
  "bones":[{"name":"root"},{"name":"tip","parent":"root","x":10}],
  "slots":[{"name":"body","bone":"root","attachment":"sq","color":"FF0000FF"},{"name":"hat","bone":"tip"}],
  "skins":[{"name":"default","attachments":{"body":{"sq":{"width":20,"height":20}}}},
           {"name":"party","attachments":{"hat":{"sq":{"width":4,"height":4}}}}],
  "events":{"beat":{}},
  "animations":{
    "loop":{"bones":{"tip":{"translate":[{"x":0},{"time":0.5,"x":0}]}},"events":[{"time":0.25,"name":"beat"}]},
    "once":{"bones":{"tip":{"translate":[{"x":0},{"time":0.16666667,"x":0}]}}}}})";

class SkelentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::set_log_to_stderr(false);
    // The running test's name is part of the path, so tests with different names do not overwrite
    // each other's files.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("skelent_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // TearDown leaves the tree on disk, so whatever an earlier run wrote is removed here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data" / "dance");
    // Opaque white lets a tint show unchanged: the body slot's FF0000FF over it gives pure red.
    eng::gfx::Pixels white{4, 4, std::vector<uint8_t>(4 * 4 * 4, 255)};
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((dir / "data" / "dance" / "page.png").string(), white, &error)) << error;
    // Region sq covers the whole 4x4 page; the 20x20 size on screen comes from the attachment in
    // the json.
    write("data/dance/dancer.atlas", "page.png\nsize: 4,4\nsq\nbounds: 0,0,4,4\n");
    write("data/dance/dancer.json", kDancer);
    eng::records::set_sink(eng::records::Channel::Misses,
                           [this](const nlohmann::json& r) { misses.push_back(r); });
  }
  void TearDown() override {
    // The engine goes while the sink and the vector it fills still exist; the sink holds this and
    // must not outlive the fixture.
    engine.reset();
    eng::records::clear_sinks();
    eng::set_log_to_stderr(true);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next line runs. Parent folders must already exist.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  eng::Options options() const {
    eng::Options o;
    o.headless = true;
    o.seed = 3;
    o.data_dir = (dir / "data").string();
    o.save_dir = (dir / "save").string();
    o.display_w = 64;
    o.display_h = 48;
    return o;
  }
  // An engine with scenes "main" and "other" (64 x 48); with_screen opens an off-screen display.
  void make_engine(bool with_screen = false) {
    engine = std::make_unique<eng::Engine>(options());
    if (with_screen) {
      std::string error;
      auto screen = eng::GfxScreen::open(options(), &error);
      ASSERT_TRUE(screen) << error;
      engine->attach_screen(std::move(screen));
    }
    // Scenes are defined before start, which needs "main".
    for (const char* name : {"main", "other"}) {
      eng::SceneLayout l;
      l.name = name;
      l.width = 64;
      l.height = 48;
      engine->world().define_scene(l);
    }
    ASSERT_TRUE(engine->start("main"));
  }
  eng::Art dancer() { return engine->skeletons().load("dancer", "dance/dancer.json"); }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine->run_frame();
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::Engine> engine;
  std::vector<nlohmann::json> misses;
};

}  // namespace skelent_test
