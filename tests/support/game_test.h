#pragma once
// The one way tests run the game: the real program, headless, with a script over a save area of the
// test's own, and everything it recorded read back (reports, sounds, scenes, log, reminders, misses, the
// shared record at exit, the save area). A run may start its script once a condition the game reports
// holds (GameInput::wait_for): script, screenshots, `frames` and every record then count from that frame.
// Runs of one test share its save area, as later starts of one installation would; reset_save() empties it.
//
//   TEST_F(GameTest, TheFirstKeySounds) {
//     GameInput in;
//     in.wait_for = kPanelsAtRest;  // the side panels have slid back
//     in.script = {key(0, 1)};
//     in.frames = 30;
//     auto r = run(in);
//     EXPECT_EQ(r.plays_of("snd_click"), std::vector<long>{0});
//   }
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/format.h"
#include "engine/gfx/png.h"

// The condition the phone screen reports once both side panels are back at their edges and let go.
inline constexpr const char* kPanelsAtRest = "panels_at_rest";

// What one run of the program recorded. Frames are counted from the run's wait (0 without one).
struct GameRecord {
  int rc = -1;
  std::vector<nlohmann::json> events, sounds, scenes, log, notifications, misses;
  nlohmann::json state;
  std::string err;  // what the program wrote to stderr
  std::filesystem::path save;
  long anchor = 0;  // the run's own frame at which its wait ended

  const nlohmann::json& global() const { return state["global"]; }
  std::string current_mod() const { return global().value("current_mod", ""); }

  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.value("name", "") == name) out.push_back(e.value("params", ""));
    return out;
  }
  std::vector<std::string> telephone() const { return params_of("Telephone"); }
  bool has_report(const std::string& params) const { return report_frame(params) >= 0; }
  // The frame of the first report with exactly these parameters, or -1.
  long report_frame(const std::string& params) const {
    for (auto& e : events)
      if (e.value("params", "") == params) return e["frame"].get<long>();
    return -1;
  }

  // Frames at which `name` started playing, and at which the game stopped it.
  std::vector<long> plays_of(const std::string& name) const { return sound_frames("play", name); }
  std::vector<long> stops_of(const std::string& name) const { return sound_frames("stop", name); }
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& s : sounds)
      if (s["op"] == "play") out.push_back(s["name"]);
    return out;
  }
  bool played(const std::string& name) const { return !plays_of(name).empty(); }

  // The frame at which `scene` was entered after frame `after`, or -1.
  long entered(const std::string& scene, long after = -1) const {
    for (auto& s : scenes)
      if (s["scene"] == scene && s["frame"].get<long>() > after) return s["frame"].get<long>();
    return -1;
  }
  std::vector<std::string> scene_names() const {
    std::vector<std::string> out;
    for (auto& s : scenes) out.push_back(s.value("scene", ""));
    return out;
  }
  // The scene shown during frame f.
  std::string scene_at(long f) const {
    std::string at;
    for (auto& s : scenes)
      if (s["frame"].get<long>() <= f) at = s.value("scene", "");
    return at;
  }
  // Art and sounds asked for while `scene` was up and not found, as "kind name".
  std::vector<std::string> misses_in(const std::string& scene) const {
    std::vector<std::string> out;
    for (auto& m : misses)
      if (scene_at(m.value("frame", -1L)) == scene)
        out.push_back(m.value("kind", "") + " " + m.value("name", ""));
    return out;
  }
  bool logged(const std::string& text) const { return log_frame(text) != kNever; }
  // The frame of the first log line containing `text`, or kNever.
  long log_frame(const std::string& text) const {
    for (auto& l : log)
      if (l.value("text", "").find(text) != std::string::npos) return l["frame"].get<long>();
    return kNever;
  }
  // The frame at which a script's own {"wait": condition} line ended, or kNever.
  long held(const std::string& condition) const { return log_frame("\"" + condition + "\" holds"); }

  std::string read_save(const std::string& file) const {
    std::ifstream in(save / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool in_save(const std::string& file) const { return std::filesystem::exists(save / file); }

  static constexpr long kNever = -1'000'000;

 private:
  std::vector<long> sound_frames(const char* op, const std::string& name) const {
    std::vector<long> out;
    for (auto& s : sounds)
      if (s["op"] == op && s["name"] == name) out.push_back(s["frame"].get<long>());
    return out;
  }
};

struct GameInput {
  long frames = 60;
  std::vector<nlohmann::json> script;
  std::map<std::string, std::string> save_files;  // written into the save area before the run
  std::string platform = "android";               // the phone is the main target
  std::string clock = "2026-12-30T10:00:00";      // empty: the runner's default
  std::string device_language;
  unsigned seed = 5;
  std::vector<std::pair<long, std::string>> screenshots;
  // A condition the game reports (kPanelsAtRest): the script starts at the first frame it holds.
  std::string wait_for;
  std::vector<std::string> options;  // further command-line options, one word each
};

// ---- Script lines -------------------------------------------------------------------------------
inline nlohmann::json tap(long frame, double x, double y) {
  return {{"frame", frame}, {"tap", {{"x", x}, {"y", y}}}};
}
inline nlohmann::json key(long frame, const std::string& name) {
  return {{"frame", frame}, {"key", name}};
}
inline nlohmann::json wait_line(long frame, const std::string& condition) {
  return {{"frame", frame}, {"wait", condition}};
}
// A call reminder delivered as the platform hands it over.
inline nlohmann::json reminder(long frame, const std::string& data) {
  return {{"frame", frame}, {"notification", {{"type", "get_notification"}, {"status", 1}, {"data", data}}}};
}

// ---- The phone screen's layout ----------------------------------------------------------------
struct KeyPoint {
  double x, y;
};
inline KeyPoint key_point(int digit) {
  int i = digit == 0 ? 10 : digit - 1;  // 0 stands in the middle of the fourth row
  return {576.0 / 3 * (0.5 + i % 3), 322 + 55 + 110.0 * (i / 3)};
}
inline nlohmann::json key(long frame, int digit) {
  auto p = key_point(digit);
  return tap(frame, p.x, p.y);
}
inline constexpr double kWheelX = 114, kRowY = 831.6, kCallX = 462, kSongX = 480, kSongY = 707;
// The incoming call's handset.
inline constexpr double kPickX = 288, kPickY = 880;
// A save area whose stored mode is `mode` (fresh installations start in the silent band mode).
inline std::map<std::string, std::string> in_mode(int mode) {
  return {{"fix_mod_quartet.ini", "[main]\nmode_shapes=\"" + std::to_string(mode) + "\"\n"}};
}

// Pulls the right panel out on the phone screen and taps its language button with a second finger:
// the grown-up check is up from frame 85 on.
inline std::vector<nlohmann::json> open_check() {
  return {{{"frame", 80}, {"down", 0}, {"x", 570}, {"y", 500}},
          {{"frame", 81}, {"move", 0}, {"x", 500}, {"y", 500}},
          {{"frame", 82}, {"move", 0}, {"x", 400}, {"y", 500}},
          {{"frame", 83}, {"move", 0}, {"x", 346}, {"y", 500}},
          {{"frame", 84}, {"tap", {{"x", 426}, {"y", 592}, {"device", 1}}}},
          {{"frame", 86}, {"up", 0}}};
}
// A tap on answer cell i of the grown-up check, centred in the scene.
inline nlohmann::json answer(long frame, int cell) {
  return tap(frame, 288 - 150 + 17 + 69 * cell + 29, 512 - 95 + 110 + 29);
}
// Where the language screen puts the flag in list position i.
inline double slot_x(int i) {
  return i % 2 == 0 ? 576.0 / 3 - 25 : 2 * 576.0 / 3 + 25;
}
inline double slot_y(int i) {
  return 100 + (i / 2) * 85.0;
}

// How many frames the built-in sound `name` of the built data tree lasts (rounded up, as timers are).
inline long sound_frames_of(const std::string& name) {
  auto bytes = eng::audio::read_file_bytes(std::string(DINDOLO_DATA_DIR) + "/sounds/" + name + ".ogg");
  auto pcm = bytes ? eng::audio::decode_ogg(*bytes, name) : std::nullopt;
  if (!pcm) {
    ADD_FAILURE() << "no built-in sound " << name;
    return 0;
  }
  const double seconds = static_cast<double>(pcm->frames()) / eng::audio::kRate;
  return static_cast<long>(std::ceil(seconds * 60 - 1e-9));
}

inline std::vector<nlohmann::json> read_lines(const std::filesystem::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "dindolo_test_" + std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests: one folder each
    root = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    // A language already chosen: runs start on the phone, not on the first-start language screen.
    reset_save();
  }
  void TearDown() override {
    std::error_code ignored;
    if (!std::getenv("DINDOLO_KEEP_RUNS")) std::filesystem::remove_all(root, ignored);
  }

  // An empty save area but for the chosen language, as SetUp leaves it (a table's next case).
  void reset_save() {
    std::filesystem::remove_all(root / "save");
    std::filesystem::create_directories(root / "save");
    save_file("lang_new.ini", "[main]\nlang=\"en\"\n");
  }
  // A fresh installation: no language chosen yet.
  void forget_language() { std::filesystem::remove(root / "save/lang_new.ini"); }

  // `frames` frames from frame 0, seed 3, the runner's default clock; `extra` is added to the command
  // line as it stands (quote paths in it).
  GameRecord run(long frames, const std::vector<nlohmann::json>& script = {}, std::string extra = "") {
    GameInput in;
    in.frames = frames;
    in.script = script;
    in.seed = 3;
    in.clock.clear();
    if (extra.find("--platform") != std::string::npos) in.platform.clear();
    return run(in, extra);
  }

  // `frames` frames from frame 0 with these command-line options, seed 5, the runner's default clock.
  GameRecord play(long frames, const std::vector<nlohmann::json>& script, std::vector<std::string> options) {
    GameInput in;
    in.frames = frames;
    in.script = script;
    in.options = std::move(options);
    in.clock.clear();
    return run(in);
  }

  GameRecord run(const GameInput& in, const std::string& extra = "") {
    for (auto& [file, text] : in.save_files) save_file(file, text);
    for (auto* name : {"events.jsonl", "sounds.jsonl", "scenes.jsonl", "log.jsonl", "notifications.jsonl",
                       "misses.jsonl", "state.json", "stderr.txt"})
      std::filesystem::remove(root / name);
    const bool waits = !in.wait_for.empty();
    {
      std::ofstream s(root / "script.jsonl");
      if (waits) s << wait_line(0, in.wait_for).dump() << "\n";
      for (auto& line : in.script) s << line.dump() << "\n";
      if (waits) {
        for (auto& [frame, file] : in.screenshots)
          s << nlohmann::json{{"frame", frame}, {"screenshot", file}}.dump() << "\n";
        s << nlohmann::json{{"frame", in.frames}, {"end", true}}.dump() << "\n";
      }
    }
    auto p = [&](const char* name) { return (root / name).string(); };
    std::vector<std::string> args{DINDOLO_GAME_BINARY,
                                  "--headless",
                                  "--frames",
                                  std::to_string(in.frames + (waits ? kWaitLimit : 0)),
                                  "--seed",
                                  std::to_string(in.seed),
                                  "--script",
                                  p("script.jsonl"),
                                  "--save-dir",
                                  p("save"),
                                  "--data-dir",
                                  data_dir().string(),
                                  "--events",
                                  p("events.jsonl"),
                                  "--sounds",
                                  p("sounds.jsonl"),
                                  "--scenes",
                                  p("scenes.jsonl"),
                                  "--log",
                                  p("log.jsonl"),
                                  "--notifications",
                                  p("notifications.jsonl"),
                                  "--misses",
                                  p("misses.jsonl"),
                                  "--state",
                                  p("state.json")};
    if (!in.platform.empty()) args.insert(args.end(), {"--platform", in.platform});
    if (!in.clock.empty()) args.insert(args.end(), {"--clock", in.clock});
    if (!in.device_language.empty()) args.insert(args.end(), {"--device-language", in.device_language});
    if (!waits)
      for (auto& [frame, file] : in.screenshots)
        args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":" + file});
    args.insert(args.end(), in.options.begin(), in.options.end());
    std::string command;
    for (auto& a : args) command += quote(a) + " ";
    command += extra + " 2>" + quote(p("stderr.txt"));

    GameRecord r;
    const int status = std::system(command.c_str());
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.save = root / "save";
    r.events = lines("events.jsonl");
    r.sounds = lines("sounds.jsonl");
    r.scenes = lines("scenes.jsonl");
    r.log = lines("log.jsonl");
    r.notifications = lines("notifications.jsonl");
    r.misses = lines("misses.jsonl");
    std::ifstream st(root / "state.json");
    r.state = nlohmann::json::parse(st, nullptr, false);
    if (r.state.is_discarded()) r.state = nlohmann::json::object();
    r.err = read(root / "stderr.txt");
    if (waits) {
      const long at = r.held(in.wait_for);
      if (at == GameRecord::kNever) {
        ADD_FAILURE() << "the game never reported \"" << in.wait_for << "\" within " << kWaitLimit
                      << " frames";
      } else {
        r.anchor = at;
        for (auto* records : {&r.events, &r.sounds, &r.scenes, &r.log, &r.notifications, &r.misses})
          for (auto& rec : *records) rec["frame"] = rec["frame"].get<long>() - at;
        if (r.state.contains("frame")) r.state["frame"] = r.state["frame"].get<long>() - at;
      }
    }
    return r;
  }

  // ---- Files the run reads and writes ---------------------------------------------------------
  std::vector<nlohmann::json> lines(const char* name) const { return read_lines(root / name); }
  std::string save_text(const std::string& path) const { return read(root / "save" / path); }
  std::string read_save(const std::string& path) const { return save_text(path); }
  bool in_save(const std::string& path) const { return std::filesystem::exists(root / "save" / path); }
  void save_file(const std::string& path, const std::string& bytes) const {
    put(root / "save" / path, bytes);
  }
  // A pack the game counts as installed.
  void installed(const std::string& code) const { save_file(code + "/.installed", "{}"); }
  // A file in a data tree of the test's own: once a test writes one, its runs read that tree (the game's
  // scene layouts and what the test put there) instead of the built one.
  void data_file(const std::string& path, const std::string& bytes) {
    own_data();
    put(root / "data" / path, bytes);
  }
  // A w x h opaque white PNG in the test's data tree.
  void data_png(const std::string& path, int w, int h) {
    own_data();
    eng::gfx::Pixels px{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)};
    std::filesystem::create_directories((root / "data" / path).parent_path());
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((root / "data" / path).string(), px, &error)) << error;
  }
  std::filesystem::path data_dir() const {
    return own_data_ ? root / "data" : std::filesystem::path(DINDOLO_DATA_DIR);
  }

  static void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  // How long a run may wait for its condition before it counts as never met.
  static constexpr long kWaitLimit = 1800;
  std::filesystem::path root;

 private:
  void own_data() {
    if (own_data_) return;
    own_data_ = true;
    std::filesystem::create_directories(root / "data");
    std::filesystem::copy(std::filesystem::path(DINDOLO_SOURCE_DIR) / "data/scenes", root / "data/scenes",
                          std::filesystem::copy_options::recursive);
  }
  bool own_data_ = false;
};

// A fresh installation: an empty save area, no language chosen yet.
class FreshInstallTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    forget_language();
  }
  void reset_save() {
    GameTest::reset_save();
    forget_language();
  }
};
