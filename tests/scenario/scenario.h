/*
 * A GoogleTest fixture gives each test its own directory tree, runs the game as a child process in
 * it, and parses the files the run leaves behind. Tests put fixtures under `save` and `data`
 * first, then call `run`, which writes the script, waits for the process and returns a
 * `RunResult`. The tree lasts from `SetUp` to `TearDown`, so a second `run` in the same test
 * starts from the saves the first one left.
 */
#pragma once
// Runs the real game binary headless with a script over a temporary save area and data tree, and
// reads back what it reported: events, sounds, scenes, the debug log and the final state.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/gfx/png.h"

struct RunResult {
  int rc = -1;
  std::vector<nlohmann::json> events, sounds, scenes, log;
  nlohmann::json state;

  // Keeps the order of the events; one without "params" adds an empty string, so the size is still
  // the number of events with that name.
  std::vector<std::string> params_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e["name"] == name) out.push_back(e.value("params", ""));
    return out;
  }
  // Needs a parsed `state` with a "global" member: the const lookup cannot insert a missing key.
  const nlohmann::json& global() const { return state["global"]; }
};

class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep differently named tests out of each other's files.
    root = std::filesystem::temp_directory_path() /
           ("dindolo_scenario_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    // A language already chosen: these tests start on the phone, not on the first-start language screen.
    std::ofstream(root / "save/lang_new.ini") << "[main]\nlang=\"en\"\n";
    // The game's own scene layouts, and whatever fixtures the test adds.
    std::filesystem::create_directories(root / "data");
    // `data` must exist by now, since the copy creates only the last directory; without the
    // recursive option it takes just the files directly in `data/scenes`.
    std::filesystem::copy(std::filesystem::path(DINDOLO_SOURCE_DIR) / "data/scenes", root / "data/scenes");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // The phone is the main target: runs are Android builds unless the test names another platform.
  RunResult run(long frames, const std::vector<nlohmann::json>& script = {}, std::string extra = "") {
    if (extra.find("--platform") == std::string::npos) extra += " --platform android";
    {
      // The inner scope closes the stream, so the script is flushed to disk before the game
      // starts.
      std::ofstream s(root / "script.jsonl");
      for (auto& line : script) s << line.dump() << "\n";
    }
    auto p = [&](const char* name) { return (root / name).string(); };
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + DINDOLO_GAME_BINARY +
                      "' --headless --seed 3 --frames " + std::to_string(frames) + " --script '" +
                      p("script.jsonl") + "' --save-dir '" + p("save") + "' --data-dir '" + p("data") +
                      "' --events '" + p("events.jsonl") + "' --sounds '" + p("sounds.jsonl") +
                      "' --scenes '" + p("scenes.jsonl") + "' --log '" + p("log.jsonl") + "' --state '" +
                      p("state.json") + "' " + extra + " 2>/dev/null";
    RunResult r;
    int status = std::system(cmd.c_str());
    // -1 means no normal exit; nothing is asserted here, so a test that cares checks `rc`.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.events = lines("events.jsonl");
    r.sounds = lines("sounds.jsonl");
    r.scenes = lines("scenes.jsonl");
    r.log = lines("log.jsonl");
    std::ifstream st(root / "state.json");
    // With exceptions off, an absent or malformed state file yields a discarded value instead of
    // throwing.
    r.state = nlohmann::json::parse(st, nullptr, false);
    return r;
  }

  // A file that cannot be opened gives an empty list, but a malformed line throws.
  std::vector<nlohmann::json> lines(const char* name) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(root / name);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::string save_text(const std::string& path) const {
    std::ifstream in(root / "save" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void put(const std::filesystem::path& p, const std::string& bytes) const {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void save_file(const std::string& path, const std::string& bytes) const {
    put(root / "save" / path, bytes);
  }
  void data_file(const std::string& path, const std::string& bytes) const {
    put(root / "data" / path, bytes);
  }
  // Every byte is 255, four per pixel: 2 by 3 takes 24 bytes. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  void data_png(const std::string& path, int w, int h) const {
    eng::gfx::Pixels px{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)};
    std::filesystem::create_directories((root / "data" / path).parent_path());
    std::string error;
    ASSERT_TRUE(eng::gfx::save_png((root / "data" / path).string(), px, &error)) << error;
  }

  std::filesystem::path root;
};
