#pragma once
// The in-process form of the one test harness (tests/support/game_test.h runs the program itself): the
// whole game in the test's process, for what the program's records cannot show (entities, the shared
// record mid-run, a scene made by the test, a service answering as the test says). Input is fed at the
// start of chosen frames; reports, sounds, scenes, misses and log lines are captured as they happen.
//
//   TEST_F(LiveGameTest, TheCheckOpensOverThePhone) {
//     boot_phone(1);                       // scene main in mode 1, English chosen, the built data tree
//     tap(100, 426, 592);
//     run_to(110);                         // frame 110 has run
//     EXPECT_TRUE(first<checker>());
//   }
//
// Three ways to boot, one per kind of test:
//   boot(w, h, platform)     scenes the test defines (define()) over a data tree of its own, with the
//                            recording services (`svc`) standing in for the platform
//   boot_with_packs(...)     the built data tree and the desktop services, the voice packs and text
//                            images answering from `packs` and `text` (or the real packs)
//   boot_phone(mode)         the built data tree and the desktop services, scene main started
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
#include "engine/services/events.h"
#include "engine/services/services.h"
#include "engine/services/text_image.h"
#include "engine/services/voice_packs.h"
#include "languages/lang_services.h"
#include "phone/panel.h"

// The application-wide entities, app_controller first, as the game's own main layout has them.
inline nlohmann::json main_entities() {
  return {{{"kind", "app_controller"}}, {{"kind", "music_new"}}, {{"kind", "multy"}},
          {{"kind", "send_counter"}},   {{"kind", "log"}},       {{"kind", "power_save"}}};
}

class LiveGameTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("dindolo_live_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    std::filesystem::create_directories(root / "data");
    events.clear();
    sounds.clear();
    scenes.clear();
    misses.clear();
    log.clear();
    actions.clear();
    packs.calls.clear();
    packs.installed.clear();
    packs.config_id.clear();
    packs.online = true;
    packs.download_answer = R"({"r":"start","size":0})";
    text.requests.clear();
    queue.drain();
    using C = eng::records::Channel;
    for (auto [channel, list] :
         {std::pair{C::Events, &events}, {C::Sounds, &sounds}, {C::Scenes, &scenes}, {C::Misses, &misses}})
      eng::records::set_sink(channel, [list](const nlohmann::json& r) { list->push_back(r); });
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    lang::bind({});
    game.reset();
    engine.reset();
    eng::records::clear_sinks();
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
    std::filesystem::remove_all(root);
  }

  // ---- Booting ------------------------------------------------------------------------------------
  // Scenes come from define() or the test's own data tree; the platform is the recording services.
  void boot(int w = 576, int h = 1024, std::string platform = "desktop") {
    eng::Options o = options(std::move(platform));
    o.data_dir = (root / "data").string();
    o.display_w = w;
    o.display_h = h;
    o.display_given = true;
    if (!open(o)) return;
    eng::services::Device::Settings device_settings;
    device_settings.platform = o.platform;
    auto recording = eng::services::make_recording_services(device_settings);
    svc = recording.get();
    game = std::make_unique<Game>(*engine, std::move(recording));
    hook_actions();
  }
  // The built data tree and the desktop services; the packs answer from `packs` and `text` (recorded)
  // or come from the built packs through the desktop service.
  void boot_with_packs(bool recorded = true, std::string platform = "android",
                       std::string build_config = "") {
    eng::Options o = options(std::move(platform));
    o.build_config = std::move(build_config);
    o.device_language = device;
    if (!open(o)) return;
    game = std::make_unique<Game>(*engine);
    hook_actions();
    if (recorded) {
      lang::bind({&packs, &text, [this] { return device; }});
      engine->add_async_poller([this] {
        for (auto& e : queue.drain()) engine->post_async({eng::services::to_string(e.kind), e.map});
      });
    }
  }
  // Scene main of the built game in `mode`, English chosen, on the Android build.
  void boot_phone(int mode) {
    save_file("lang_new.ini", "[main]\nlang=\"en\"\n");
    save_file("fix_mod_quartet.ini", "[main]\nmode_shapes=\"" + std::to_string(mode) + "\"\n");
    seed = 3;
    eng::Options o = options("android");
    o.data_dir = DINDOLO_DATA_DIR;
    o.clock = "2026-12-30T10:00:00";
    if (!open(o)) return;
    game = std::make_unique<Game>(*engine);
    hook_actions();
    start("main");
  }
  // A later visit: the phone screen with a language kept, then the language screen.
  void visit_from_main(const std::string& current, std::vector<std::string> installed) {
    save_file("lang_new.ini", "[main]\nlang=" + current + "\n");
    packs.installed = std::move(installed);
    boot_with_packs();
    start();
    frames(2);
    engine->world().go_to("lang");
    frames(2);
  }

  // A scene made of these placed entities: {"kind": ..., "x": ..., "y": ..., "depth": ..., "fields": ...}.
  void define(const std::string& name, const nlohmann::json& entities, double w = 576, double h = 1024) {
    std::string error;
    auto layout =
        eng::parse_layout({{"name", name}, {"width", w}, {"height", h}, {"entities", entities}}, &error);
    ASSERT_TRUE(layout) << error;
    engine->world().define_scene(*layout);
  }
  void start(const std::string& scene = "main") { ASSERT_TRUE(engine->start(scene)); }

  // ---- Running ------------------------------------------------------------------------------------
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->run_frame();
  }
  // Runs frames until frame f has run.
  void run_to(long f) {
    while (engine->frame() <= f) engine->run_frame();
  }
  // Runs frames until frame f is the next to run.
  void run_before(long f) {
    while (engine->frame() < f) engine->run_frame();
  }
  // Runs frames until every side panel is let go and back at its edge (at most a minute).
  void run_until_panels_rest() {
    for (int i = 0; i < 3600 && !side_panels_at_rest(); ++i) engine->run_frame();
    ASSERT_TRUE(side_panels_at_rest()) << "the side panels never came to rest";
  }
  long frame() const { return engine->frame(); }
  // Runs at the start of frame f, where a script's actions run. A frame that has already run would
  // never see it, so asking for one is a fault of the test, not a touch the game ignored.
  void at(long f, std::function<void()> fn) {
    if (engine && f < engine->frame())
      ADD_FAILURE() << "an action for frame " << f << " asked for once frame " << engine->frame() - 1
                    << " had run: it would never happen";
    actions[f].push_back(std::move(fn));
  }
  void down(long f, int device_no, double x, double y) {
    at(f, [=, this] { engine->input().touch_down(device_no, {x, y}); });
  }
  void up(long f, int device_no, std::optional<eng::Point> p = std::nullopt) {
    at(f, [=, this] { engine->input().touch_up(device_no, p); });
  }
  void move(long f, int device_no, double x, double y) {
    at(f, [=, this] { engine->input().touch_move(device_no, {x, y}); });
  }
  void tap(long f, double x, double y, int hold = 2) {
    down(f, 0, x, y);
    up(f + hold, 0);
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

  // ---- Files ----------------------------------------------------------------------------------------
  void save_file(const std::string& path, const std::string& bytes) { put(root / "save" / path, bytes); }
  void data_file(const std::string& path, const std::string& bytes) { put(root / "data" / path, bytes); }
  std::string read_save(const std::string& path) const {
    std::ifstream in(root / "save" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool in_save(const std::string& path) const { return std::filesystem::exists(root / "save" / path); }
  static void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A w x h PNG of one opaque colour in the test's data tree.
  void data_png(const std::string& path, int w, int h) {
    eng::gfx::Pixels p{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)};
    std::filesystem::create_directories((root / "data" / path).parent_path());
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((root / "data" / path).string(), p, &error)) << error;
  }

  // ---- What happened -------------------------------------------------------------------------------
  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e["name"] == name) out.push_back(e.value("params", ""));
    return out;
  }
  long report_frame(const std::string& params) const {
    for (auto& e : events)
      if (e.value("params", "") == params) return e["frame"].get<long>();
    return -1;
  }
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& s : sounds)
      if (s["op"] == "play") out.push_back(s["name"]);
    return out;
  }
  std::vector<long> plays_of(const std::string& name) const { return sound_frames("play", name); }
  std::vector<long> stops_of(const std::string& name) const { return sound_frames("stop", name); }
  bool logged(const std::string& text_part) const {
    for (auto& l : log)
      if (l.find(text_part) != std::string::npos) return true;
    return false;
  }

  unsigned long long seed = 11;
  std::string device = "en";
  eng::services::EventQueue queue;
  eng::services::RecordingVoicePacks packs{queue};
  eng::services::RecordingTextRenderer text;
  std::filesystem::path root;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  eng::services::RecordingServices* svc = nullptr;  // boot() only
  std::map<long, std::vector<std::function<void()>>> actions;
  std::vector<nlohmann::json> events, sounds, scenes, misses;
  std::vector<std::string> log;

 private:
  eng::Options options(std::string platform) const {
    eng::Options o;
    o.headless = true;
    o.seed = seed;
    o.save_dir = (root / "save").string();
    o.platform = std::move(platform);
    return o;
  }
  bool open(const eng::Options& o) {
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    EXPECT_TRUE(screen) << error;
    if (!screen) return false;
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    return true;
  }
  void hook_actions() {
    engine->add_hook(eng::Phase::frame_start, [this] {
      auto it = actions.find(engine->frame());
      if (it != actions.end())
        for (auto& fn : it->second) fn();
    });
  }
  std::vector<long> sound_frames(const char* op, const std::string& name) const {
    std::vector<long> out;
    for (auto& s : sounds)
      if (s["op"] == op && s["name"] == name) out.push_back(s["frame"].get<long>());
    return out;
  }
};
