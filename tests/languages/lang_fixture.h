/*
 * Runs the game one frame at a time under a test's control and collects what it reports. SetUp
 * routes events, sounds, scenes and log lines into plain vectors; boot then builds the engine and
 * the game, and start enters a scene. Input is filed under a frame number with at, tap or back_key
 * and is carried out by a hook when that frame begins, so it must be filed before the frame runs.
 * Save files and installed packs are put in place before boot, as visit_from_main does.
 */
#pragma once
// The whole game in the test's process over the built data tree and a fresh save area, with the voice
// packs either from a recording backend the test drives or from the real desktop service.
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
#include "engine/services/events.h"
#include "engine/services/text_image.h"
#include "engine/services/voice_packs.h"
#include "languages/lang_services.h"
#include "tests/core/game_run.h"

class LangRun : public ::testing::Test {
 protected:
  // Clears the records, the script and the backend by hand, so a test may call TearDown and SetUp
  // again to begin afresh. The seed and device keep their values across that.
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("dindolo_lang_" + std::string(info->test_suite_name()) + "_" + info->name());
    // Clears what an interrupted run of the same test may have left behind.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    events.clear();
    sounds.clear();
    scenes.clear();
    log.clear();
    actions.clear();
    packs.calls.clear();
    packs.installed.clear();
    packs.config_id.clear();
    packs.online = true;
    packs.download_answer = R"({"r":"start","size":0})";
    text.requests.clear();
    // Throws away backend events queued earlier, which would otherwise reach the next engine.
    queue.drain();
    using C = eng::records::Channel;
    // The sinks hold pointers to this fixture's vectors, so TearDown has to clear them before the
    // fixture goes.
    for (auto [channel, list] : {std::pair{C::Events, &events}, {C::Sounds, &sounds}, {C::Scenes, &scenes}})
      eng::records::set_sink(channel, [list](const nlohmann::json& r) { list->push_back(r); });
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    // The services go first, since the binding points at this fixture's members. The game goes
    // before the engine it was built on, and the folder last, when nothing runs on it any more.
    lang::bind({});
    game.reset();
    engine.reset();
    eng::records::clear_sinks();
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
    std::filesystem::remove_all(root);
  }

  // The packs answer from `packs` (true) or come from the built packs through the desktop service.
  void boot(bool recorded = true, std::string platform = "android", std::string build_config = "") {
    eng::Options o;
    o.headless = true;
    // Copied here, so a test sets the seed before boot.
    o.seed = seed;
    o.save_dir = (root / "save").string();
    o.platform = std::move(platform);
    o.build_config = std::move(build_config);
    o.device_language = device;
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    ASSERT_TRUE(screen) << error;
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    game = std::make_unique<Game>(*engine);
    // Actions for one frame run in the order they were filed. One filed for a frame already past
    // never runs, because only the current number is looked up.
    engine->add_hook(eng::Phase::frame_start, [this] {
      auto it = actions.find(engine->frame());
      if (it != actions.end())
        for (auto& fn : it->second) fn();
    });
    if (recorded) {
      // The language is read from `device` at each call, so a change after boot is seen here but
      // not in the engine's options, which took a copy.
      lang::bind({&packs, &text, [this] { return device; }});
      // What the recording backend queues reaches the game only through this poller, as async
      // events.
      engine->add_async_poller([this] {
        for (auto& e : queue.drain()) engine->post_async({eng::services::to_string(e.kind), e.map});
      });
    }
  }
  // A later visit: the phone screen with a language kept, then the language screen.
  void visit_from_main(const std::string& current, std::vector<std::string> installed) {
    save_file("lang_new.ini", "[main]\nlang=" + current + "\n");
    packs.installed = std::move(installed);
    boot();
    start();
    frames(2);
    engine->world().go_to("lang");
    frames(2);
  }
  void start(const std::string& scene = "main") { ASSERT_TRUE(engine->start(scene)); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->run_frame();
  }
  // Runs frames until the given one has run.
  void run_to(long f) {
    while (engine->frame() <= f) engine->run_frame();
  }
  // Between frames this is the number of the next one to run, so at(frame(), fn) takes effect in
  // the very next step.
  long frame() const { return engine->frame(); }
  void at(long f, std::function<void()> fn) { actions[f].push_back(std::move(fn)); }
  // With f = 10 and the usual hold the finger goes down in frame 10 and up in frame 12; the caller
  // must run past 12 for the release to happen.
  void tap(long f, double x, double y, int hold = 2) {
    at(f, [=, this] { engine->input().touch_down(0, {x, y}); });
    at(f + hold, [=, this] { engine->input().touch_up(0, std::nullopt); });
  }
  void back_key(long f) {
    at(f, [this] { engine->input().key_down(eng::Key::back); });
    at(f + 1, [this] { engine->input().key_up(eng::Key::back); });
  }
  std::string scene() const { return engine->world().scene_name(); }
  template <class T>
  T* first() {
    return engine->world().first<T>();
  }

  void save_file(const std::string& path, const std::string& bytes) {
    auto p = root / "save" / path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A missing file reads as empty text; in_save tells the two apart.
  std::string read_save(const std::string& path) {
    std::ifstream in(root / "save" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool in_save(const std::string& path) const { return std::filesystem::exists(root / "save" / path); }

  // Kept in the order recorded, with empty text for an event without params, so size and back()
  // count each report.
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

  unsigned long long seed = 11;
  std::string device = "en";
  // Declared before `packs`, which is constructed with a reference to it.
  eng::services::EventQueue queue;
  eng::services::RecordingVoicePacks packs{queue};
  eng::services::RecordingTextRenderer text;
  std::filesystem::path root;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  std::map<long, std::vector<std::function<void()>>> actions;
  std::vector<nlohmann::json> events, sounds, scenes;
  std::vector<std::string> log;
};
