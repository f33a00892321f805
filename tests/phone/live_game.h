/*
 * Runs the game headless inside the test's process, so a test can step it by frames and inspect
 * its state in between. Set-up makes an empty save folder and collects three record channels in
 * lists; boot then builds the screen, the engine and the game on top of it, and starts scene main.
 * Input is queued by frame number and played by a hook at frame start, so it has to be queued
 * before that frame runs.
 */
#pragma once
// The whole game in the test's process over the generated data tree, for what the runner's records
// cannot show: the shared record mid-run, entities, and a language chosen before the first frame.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

class LiveGame : public ::testing::Test {
 public:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("dindolo_live_" + std::string(info->test_suite_name()) + "_" + info->name());
    // A run that died before its tear-down leaves this folder behind, and its saves would change
    // the next start.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // A language already chosen: these tests start on the phone, not on the first-start language screen.
    std::ofstream(root / "lang_new.ini") << "[main]\nlang=\"en\"\n";
    using C = eng::records::Channel;
    // The sinks keep raw pointers to the fixture's lists, so they must be cleared before the
    // fixture goes.
    for (auto [channel, list] : {std::pair{C::Events, &events}, {C::Sounds, &sounds}, {C::Scenes, &scenes}})
      eng::records::set_sink(channel, [list](const nlohmann::json& r) { list->push_back(r); });
    eng::set_log_to_stderr(false);
  }
  void TearDown() override {
    // The game was built on a reference to the engine, so it goes first.
    game.reset();
    engine.reset();
    eng::records::clear_sinks();
    eng::set_log_to_stderr(true);
    std::filesystem::remove_all(root);
  }

  // Starts scene main in `mode` with English chosen.
  void boot(int mode) {
    std::filesystem::create_directories(root);
    std::ofstream(root / "fix_mod_quartet.ini") << "[main]\nmode_shapes=\"" << mode << "\"\n";
    eng::Options o;
    o.headless = true;
    o.seed = 3;
    o.save_dir = root.string();
    o.data_dir = DINDOLO_DATA_DIR;
    o.platform = "android";
    o.clock = "2026-12-30T10:00:00";
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    ASSERT_TRUE(screen) << error;
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    game = std::make_unique<Game>(*engine);
    // The language is set before the queued calls, so one of them can choose another for its
    // frame; the next frame puts English back.
    engine->add_hook(eng::Phase::frame_start, [this] {
      global.current_mod = "en";
      auto it = actions.find(engine->frame());
      if (it != actions.end())
        for (auto& fn : it->second) fn();
    });
    ASSERT_TRUE(engine->start("main"));
    global.current_mod = "en";
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->run_frame();
  }
  void run_to(long f) {
    while (engine->frame() < f) engine->run_frame();
  }
  long frame() const { return engine->frame(); }
  // Calls queued for one frame run in the order they were added. A call may queue more only for
  // later frames: adding to its own frame would grow the vector being looped over.
  void at(long f, std::function<void()> fn) { actions[f].push_back(std::move(fn)); }
  // tap(10, x, y) presses at frame 10 and lifts at frame 12, both with finger 0.
  void tap(long f, double x, double y) {
    at(f, [=, this] { engine->input().touch_down(0, {x, y}); });
    at(f + 2, [this] { engine->input().touch_up(0, std::nullopt); });
  }
  std::vector<long> plays_of(const std::string& name) const {
    std::vector<long> out;
    for (auto& s : sounds)
      if (s["op"] == "play" && s["name"] == name) out.push_back(s["frame"].get<long>());
    return out;
  }
  std::vector<long> stops_of(const std::string& name) const {
    std::vector<long> out;
    for (auto& s : sounds)
      if (s["op"] == "stop" && s["name"] == name) out.push_back(s["frame"].get<long>());
    return out;
  }
  // Matches the whole params text and gives the first such event's frame, or -1 when there is
  // none.
  long report_frame(const std::string& params) const {
    for (auto& e : events)
      if (e.value("params", "") == params) return e["frame"].get<long>();
    return -1;
  }
  std::string scene() { return engine->world().scene_name(); }

  std::filesystem::path root;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  std::map<long, std::vector<std::function<void()>>> actions;
  std::vector<nlohmann::json> events, sounds, scenes;
};
