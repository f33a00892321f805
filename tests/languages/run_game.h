#pragma once
// The game program run headless as a child would meet it: a script of touches, then what it recorded
// (scenes, reports, sounds, its state at the end) and what it left in its save area.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lang_test {
namespace fs = std::filesystem;

struct GameRecord {
  int exit_code = -1;
  std::vector<nlohmann::json> events, sounds, scenes, misses;
  nlohmann::json state;

  // Art and sounds asked for while the given scene was up and not found.
  std::vector<std::string> misses_in(const std::string& scene) const {
    std::vector<std::string> out;
    for (auto& m : misses) {
      const long f = m.value("frame", -1L);
      std::string at;
      for (auto& s : scenes)
        if (s.value("frame", -1L) <= f) at = s.value("scene", "");
      if (at == scene) out.push_back(m.value("kind", "") + " " + m.value("name", ""));
    }
    return out;
  }

  std::vector<std::string> scene_names() const {
    std::vector<std::string> out;
    for (auto& s : scenes) out.push_back(s.value("scene", ""));
    return out;
  }
  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.value("name", "") == name) out.push_back(e.value("params", ""));
    return out;
  }
  bool played(const std::string& name) const {
    for (auto& s : sounds)
      if (s.value("op", "") == "play" && s.value("name", "") == name) return true;
    return false;
  }
  std::string current_mod() const { return state["global"].value("current_mod", ""); }
};

inline std::vector<nlohmann::json> read_lines(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

// One scratch folder per run: save/ is the save area, the records go beside it.
class GameRun {
 public:
  explicit GameRun(const std::string& name) : dir_(fs::temp_directory_path() / ("dindolo_scn_" + name)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "save");
  }
  ~GameRun() {
    std::error_code ec;
    if (!std::getenv("DINDOLO_KEEP_RUNS")) fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  fs::path save() const { return dir_ / "save"; }
  void save_file(const std::string& rel, const std::string& text) const {
    fs::create_directories((save() / rel).parent_path());
    std::ofstream(save() / rel, std::ios::binary) << text;
  }
  // A pack the desktop service counts as installed.
  void installed(const std::string& code) const { save_file(code + "/.installed", "{}"); }

  // Runs the program for `frames` frames on an Android build with these script lines and options.
  GameRecord run(long frames, const std::vector<nlohmann::json>& script,
                 const std::vector<std::string>& options) {
    {
      std::ofstream s(dir_ / "script.jsonl");
      for (auto& line : script) s << line.dump() << "\n";
    }
    std::vector<std::string> args = {DINDOLO_GAME_BINARY,
                                     "--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--platform",
                                     "android",
                                     "--seed",
                                     "5",
                                     "--save-dir",
                                     save().string(),
                                     "--script",
                                     (dir_ / "script.jsonl").string(),
                                     "--events",
                                     (dir_ / "events.jsonl").string(),
                                     "--sounds",
                                     (dir_ / "sounds.jsonl").string(),
                                     "--scenes",
                                     (dir_ / "scenes.jsonl").string(),
                                     "--state",
                                     (dir_ / "state.json").string(),
                                     "--misses",
                                     (dir_ / "misses.jsonl").string()};
    args.insert(args.end(), options.begin(), options.end());
    std::string command;
    for (auto& a : args) command += quote(a) + " ";
    command += "> " + quote((dir_ / "out.txt").string()) + " 2>&1";
    GameRecord r;
    int status = std::system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.events = read_lines(dir_ / "events.jsonl");
    r.sounds = read_lines(dir_ / "sounds.jsonl");
    r.scenes = read_lines(dir_ / "scenes.jsonl");
    r.misses = read_lines(dir_ / "misses.jsonl");
    std::ifstream st(dir_ / "state.json");
    r.state = nlohmann::json::parse(st, nullptr, false);
    return r;
  }

 private:
  static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  fs::path dir_;
};

// A scratch-folder name for the running test.
inline std::string test_name() {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "_" + info->name();
}

inline nlohmann::json tap(long frame, double x, double y) {
  return {{"frame", frame}, {"tap", {{"x", x}, {"y", y}}}};
}
inline nlohmann::json key(long frame, const std::string& name) {
  return {{"frame", frame}, {"key", name}};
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
// A tap on answer cell i of the check, centred in the scene.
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

}  // namespace lang_test
