#pragma once
// Runs the game binary headless over a fresh save area with a script, and reads back what the runner
// recorded: reports, sounds, scenes, log lines, scheduled reminders and the shared record at exit.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

struct GameOutput {
  std::vector<nlohmann::json> events, sounds, scenes, log, notifications;
  nlohmann::json state;
  std::filesystem::path save;

  // Telephone report texts in order.
  std::vector<std::string> telephone() const { return params_of("Telephone"); }
  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e["name"] == name) out.push_back(e.value("params", ""));
    return out;
  }
  // Frames at which `name` started playing.
  std::vector<long> plays_of(const std::string& name) const {
    std::vector<long> out;
    for (auto& s : sounds)
      if (s["op"] == "play" && s["name"] == name) out.push_back(s["frame"].get<long>());
    return out;
  }
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& s : sounds)
      if (s["op"] == "play") out.push_back(s["name"]);
    return out;
  }
  // Frame at which a scene was entered after `after`, or -1.
  long entered(const std::string& scene, long after = -1) const {
    for (auto& s : scenes)
      if (s["scene"] == scene && s["frame"].get<long>() > after) return s["frame"].get<long>();
    return -1;
  }
  bool has_report(const std::string& params) const {
    for (auto& e : events)
      if (e.value("params", "") == params) return true;
    return false;
  }
  long report_frame(const std::string& params) const {
    for (auto& e : events)
      if (e.value("params", "") == params) return e["frame"].get<long>();
    return -1;
  }
  std::string read_save(const std::string& file) const {
    std::ifstream in(save / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

struct GameInput {
  long frames = 60;
  std::vector<nlohmann::json> script;
  std::map<std::string, std::string> save_files;  // written into the save area before the run
  std::string platform = "android";
  std::string clock = "2026-12-30T10:00:00";
  std::string device_language;
  unsigned seed = 5;
  std::vector<std::pair<long, std::string>> screenshots;
  // Frames the run idles before its script: script, screenshot and record frames are all counted from
  // there, so a test written from the first frame can wait for the side panels to come to rest.
  long settle = 0;
};

inline std::vector<nlohmann::json> read_lines(const std::filesystem::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Keypad and scene points of the phone's layout.
inline nlohmann::json tap(long frame, double x, double y) {
  return {{"frame", frame}, {"tap", {{"x", x}, {"y", y}}}};
}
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
// The side panels stand out over the keys at the start of a run: the right one is let go after half a
// second, the left one after two and then creeps back 2 % a frame. By this frame both are at rest and
// presses reach the keys they covered.
inline constexpr long kPanelsAtRest = 330;
inline constexpr double kWheelX = 114, kRowY = 831.6, kCallX = 462, kSongX = 480, kSongY = 707;
// The incoming call's handset, and a call reminder delivered as the platform hands it over.
inline constexpr double kPickX = 288, kPickY = 880;
inline nlohmann::json reminder(long frame, const std::string& data) {
  return {{"frame", frame}, {"notification", {{"type", "get_notification"}, {"status", 1}, {"data", data}}}};
}
// A save area whose stored mode is `mode` (fresh installations start in the silent band mode).
inline std::map<std::string, std::string> in_mode(int mode) {
  return {{"fix_mod_quartet.ini", "[main]\nmode_shapes=\"" + std::to_string(mode) + "\"\n"}};
}

inline GameOutput run_game(const GameInput& in) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto root = std::filesystem::temp_directory_path() /
              ("dindolo_bin_" + std::string(info->test_suite_name()) + "_" + info->name());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "save");
  // A language already chosen, unless the test seeds its own: runs start on the phone.
  if (!in.save_files.count("lang_new.ini"))
    std::ofstream(root / "save/lang_new.ini") << "[main]\nlang=\"en\"\n";
  for (auto& [file, text] : in.save_files) std::ofstream(root / "save" / file, std::ios::binary) << text;
  {
    std::ofstream script(root / "script.jsonl");
    for (auto line : in.script) {
      line["frame"] = line["frame"].get<long>() + in.settle;
      script << line.dump() << "\n";
    }
  }
  std::vector<std::string> args{DINDOLO_GAME_BINARY,
                                "--headless",
                                "--frames",
                                std::to_string(in.frames + in.settle),
                                "--save-dir",
                                (root / "save").string(),
                                "--script",
                                (root / "script.jsonl").string(),
                                "--seed",
                                std::to_string(in.seed),
                                "--clock",
                                in.clock,
                                "--platform",
                                in.platform};
  if (!in.device_language.empty()) args.insert(args.end(), {"--device-language", in.device_language});
  for (auto [name, flag] : {std::pair{"events", "--events"},
                            {"sounds", "--sounds"},
                            {"scenes", "--scenes"},
                            {"log", "--log"},
                            {"notifications", "--notifications"},
                            {"state", "--state"}})
    args.insert(args.end(), {flag, (root / (std::string(name) + ".jsonl")).string()});
  for (auto& [frame, file] : in.screenshots)
    args.insert(args.end(), {"--screenshot", std::to_string(frame + in.settle) + ":" + file});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game run failed";
  GameOutput out;
  out.save = root / "save";
  out.events = read_lines(root / "events.jsonl");
  out.sounds = read_lines(root / "sounds.jsonl");
  out.scenes = read_lines(root / "scenes.jsonl");
  out.log = read_lines(root / "log.jsonl");
  out.notifications = read_lines(root / "notifications.jsonl");
  for (auto* records : {&out.events, &out.sounds, &out.scenes, &out.log, &out.notifications})
    for (auto& r : *records) r["frame"] = r["frame"].get<long>() - in.settle;
  auto state = read_lines(root / "state.jsonl");
  for (auto& r : state) r["frame"] = r["frame"].get<long>() - in.settle;
  if (!state.empty()) out.state = state.back();
  return out;
}
