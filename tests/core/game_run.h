#pragma once
// The whole game in the test's process: engine, off-screen display, headless audio and the game's
// wiring over a fresh save area and data tree. Scenes are defined by the test; input is fed at the
// start of chosen frames; reports and sounds are captured as the headless runner writes them.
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
#include "engine/gfx/png.h"
#include "engine/io/log.h"
#include "engine/io/records.h"
#include "engine/services/services.h"

// The application-wide entities, app_controller first, as the game's own main layout has them.
inline nlohmann::json main_entities() {
  return {{{"kind", "app_controller"}}, {{"kind", "music_new"}}, {{"kind", "multy"}},
          {{"kind", "send_counter"}},   {{"kind", "log"}},       {{"kind", "power_save"}}};
}

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("dindolo_run_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    std::filesystem::create_directories(root / "data");
    using C = eng::records::Channel;
    for (auto [channel, list] :
         {std::pair{C::Events, &events}, {C::Sounds, &sounds}, {C::Scenes, &scenes}, {C::Misses, &misses}})
      eng::records::set_sink(channel, [list](const nlohmann::json& r) { list->push_back(r); });
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    game.reset();
    engine.reset();
    eng::records::clear_sinks();
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
    std::filesystem::remove_all(root);
  }

  // Builds the game; `display` picks the window size. Scenes come from define() or the data tree.
  void boot(int w = 576, int h = 1024, std::string platform = "desktop") {
    eng::Options o;
    o.headless = true;
    o.seed = 11;
    o.save_dir = (root / "save").string();
    o.data_dir = (root / "data").string();
    o.display_w = w;
    o.display_h = h;
    o.display_given = true;
    o.platform = std::move(platform);
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    ASSERT_TRUE(screen) << error;
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    eng::services::Device::Settings device;
    device.platform = o.platform;
    auto recording = eng::services::make_recording_services(device);
    svc = recording.get();
    game = std::make_unique<Game>(*engine, std::move(recording));
    engine->add_hook(eng::Phase::frame_start, [this] {
      auto it = actions.find(engine->frame());
      if (it != actions.end())
        for (auto& fn : it->second) fn();
    });
  }

  // A scene made of these placed entities: {"kind": ..., "x": ..., "y": ..., "depth": ..., "fields": ...}.
  void define(const std::string& name, const nlohmann::json& entities, double w = 576, double h = 1024) {
    std::string error;
    auto layout =
        eng::parse_layout({{"name", name}, {"width", w}, {"height", h}, {"entities", entities}}, &error);
    ASSERT_TRUE(layout) << error;
    engine->world().define_scene(*layout);
  }
  void start(const std::string& scene) { ASSERT_TRUE(engine->start(scene)); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->run_frame();
  }
  long frame() const { return engine->frame(); }
  // Runs at the start of frame f, where the script's actions run.
  void at(long f, std::function<void()> fn) { actions[f].push_back(std::move(fn)); }
  void down(long f, int device, double x, double y) {
    at(f, [=, this] { engine->input().touch_down(device, {x, y}); });
  }
  void up(long f, int device, std::optional<eng::Point> p = std::nullopt) {
    at(f, [=, this] { engine->input().touch_up(device, p); });
  }
  void move(long f, int device, double x, double y) {
    at(f, [=, this] { engine->input().touch_move(device, {x, y}); });
  }

  void save_file(const std::string& path, const std::string& bytes) { put(root / "save" / path, bytes); }
  void data_file(const std::string& path, const std::string& bytes) { put(root / "data" / path, bytes); }
  std::string read_save(const std::string& path) {
    std::ifstream in(root / "save" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A w x h PNG of one opaque colour in the data tree.
  void data_png(const std::string& path, int w, int h) {
    eng::gfx::Pixels p{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)};
    std::filesystem::create_directories((root / "data" / path).parent_path());
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((root / "data" / path).string(), p, &error)) << error;
  }

  // The reports with this name, as (params or "") texts.
  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e["name"] == name) out.push_back(e.value("params", ""));
    return out;
  }
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& s : sounds)
      if (s["op"] == "play") out.push_back(s["name"]);
    return out;
  }
  bool logged(const std::string& text) const {
    for (auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path root;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  eng::services::RecordingServices* svc = nullptr;
  std::map<long, std::vector<std::function<void()>>> actions;
  std::vector<nlohmann::json> events, sounds, scenes, misses;
  std::vector<std::string> log;
};
