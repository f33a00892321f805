// A save area that cannot keep what the game writes: the game goes on with what it knows.
#include <gtest/gtest.h>

#include "tests/support/game_test.h"

namespace {
using Scenario = GameTest;

int entries(const GameRecord& r, const std::string& scene) {
  int n = 0;
  for (const auto& s : r.scenes) n += s["scene"] == scene;
  return n;
}
}  // namespace

// "lang_new.ini" is a folder, so no language choice can be written: the first start takes the device's
// language (or its installed pack) at once and the phone stays.
TEST_F(Scenario, ALanguageThatCannotBeSavedHoldsForTheRun) {
  for (const std::string device : {"en", "de"}) {
    SCOPED_TRACE(device);
    std::filesystem::remove_all(root / "save");
    std::filesystem::create_directories(root / "save/lang_new.ini");
    if (device == "de") save_file("de/.installed", "{}");
    auto r = run(240, {}, "--device-language " + device);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(entries(r, "lang"), 0) << "the language is at hand: no language screen";
    EXPECT_EQ(entries(r, "main"), 1);
    EXPECT_EQ(r.state["scene"], "main");
    EXPECT_EQ(r.global()["current_mod"], device);
  }
}

// Reads look in the save area first: a damaged copy of a layout there, or a config.bin nested beyond
// reason, must cost a log line and nothing else.
TEST_F(Scenario, DamagedFilesInTheSaveAreaNeverStopTheStart) {
  struct Case {
    std::string file, bytes, log;
  } cases[] = {
      {"scenes/main.json", R"({"views":[5]})", "scenes/main.json"},
      {"scenes/main.json", R"({"views":[{"visible":"yes","camera":[0,0,1,1],"port":[0,0,1,1]}]})", "visible"},
      {"scenes/main.json", "{\"entities\": [", "not valid JSON"},
      {"scenes/main.json", "{\"entities\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested"},
      {"config.bin", std::string(200000, '[') + std::string(200000, ']'), "config.bin"},
      {"notifications.json", R"({"pending":[{"time":5,"title":{},"body":null,"data":[]}]})", "is number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.bytes.substr(0, 60));
    save_file(c.file, c.bytes);
    auto r = run(30);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.state["scene"], "main");
    EXPECT_TRUE(r.logged(c.log))
        << "the --log output has the line, even one written while the game was built";
    std::filesystem::remove(root / "save" / c.file);
  }
}

TEST_F(Scenario, AScriptThatIsAFolderIsRefused) {
  std::filesystem::create_directories(root / "folder.jsonl");
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                          DINDOLO_GAME_BINARY + "' --headless --frames 5 --save-dir '" +
                          (root / "save").string() + "' --script '" + (root / "folder.jsonl").string() +
                          "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}
