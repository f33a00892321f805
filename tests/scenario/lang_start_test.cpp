// First starts and later visits of the language screen, played through the game program headless on
// the Android build, with the voice packs the build made.
#include <gtest/gtest.h>

#include <map>

#include "tests/languages/run_game.h"

namespace {
namespace fs = std::filesystem;
using lang_test::GameRun;
using lang_test::key;
using lang_test::slot_x;
using lang_test::slot_y;
using lang_test::tap;
using lang_test::test_name;

TEST(LangFirstStart, AnEnglishDeviceTakesEnglishAtOnce) {
  GameRun game(test_name());
  auto r = game.run(30, {}, {"--device-language", "en_GB.UTF-8"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "en");
  EXPECT_TRUE(fs::exists(game.save() / "lang.choose"));
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"en"}})"});
}

TEST(LangFirstStart, AGermanDeviceFetchesGermanAndReturnsToMain) {
  GameRun game(test_name());
  auto r = game.run(120, {}, {"--device-language", "de"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "de");
  EXPECT_EQ(r.state.value("scene", ""), "main");
  EXPECT_TRUE(fs::exists(game.save() / "de" / "one.ogg")) << "the pack lies where the phrases are looked for";
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"de"}})"});
  // The next start keeps it without asking.
  auto again = game.run(10, {}, {"--device-language", "de"});
  EXPECT_EQ(again.scene_names(), std::vector<std::string>{"main"});
  EXPECT_EQ(again.current_mod(), "de");
}

TEST(LangFirstStart, AnUnknownDeviceLanguageWaitsForAChoiceAndTheFirstChoiceIsReportedAsSuch) {
  GameRun game(test_name());
  // Back does nothing yet; then the second flag (Spanish) is fetched and taken.
  auto r = game.run(200, {key(20, "back"), tap(40, slot_x(1), slot_y(1))}, {"--device-language", "ja"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "es");
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            (std::vector<std::string>{R"({"language_selection":{"langauge_tap":"es"}})",
                                      R"({"language_selection":{"language_success":"es"}})"}));
  EXPECT_TRUE(r.params_of("parent_corner").empty());
}

// Runs the check with each answer in turn: the runs are the same up to the answer, so exactly one
// cell holds the sum. Returns that cell (-1 if none or several) after checking what each answer did.
int right_cell(GameRun& game, const std::string& current) {
  int right = -1, rights = 0;
  for (int cell = 0; cell < 4; ++cell) {
    fs::remove_all(game.save());
    game.save_file("lang_new.ini", "[main]\nlang=" + current + "\n");
    game.installed("ru");
    game.installed("de");
    auto script = lang_test::open_check();
    script.push_back(lang_test::answer(100, cell));
    auto r = game.run(140, script, {"--device-language", "ja"});
    const auto panel = r.params_of("Panel");
    EXPECT_FALSE(panel.empty());
    if (panel.empty()) return -1;
    EXPECT_EQ(panel.front(), R"({"captcha":"open"})");
    if (panel.back() == R"({"captcha":"seccess"})") {
      ++rights;
      right = cell;
      EXPECT_EQ(r.scene_names().back(), "lang");
    } else {
      EXPECT_EQ(panel.back(), R"({"captcha":"fail"})");
      EXPECT_EQ(r.scene_names(), std::vector<std::string>{"main"});
    }
  }
  EXPECT_EQ(rights, 1);
  return rights == 1 ? right : -1;
}

TEST(LangFirstStart, InstalledPacksStandFirstInReverseBaseOrder) {
  const std::pair<int, std::string> cases[] = {{0, "de"}, {1, "ru"}, {2, "en"}, {3, "es"}};
  for (const auto& [slot, code] : cases) {
    SCOPED_TRACE(slot);
    GameRun game(test_name());
    game.installed("ru");
    game.installed("de");
    auto r =
        game.run(40, {tap(10, slot_x(slot), slot_y(slot))}, {"--device-language", "ja", "--network", "off"});
    if (code == "es") {
      EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang"})) << "offline, not installed";
      EXPECT_TRUE(r.played("game_sounds/language_download_error/es/language_download.ogg"));
      continue;
    }
    EXPECT_EQ(r.current_mod(), code);
    EXPECT_EQ(r.params_of("first_steps_1st_session"),
              std::vector<std::string>{R"({"language_selection":{"langauge_tap":")" + code + R"("}})"});
  }
}

// The same, asked once per current language: the runs before the answer do not change with the test.
int known_right_cell(GameRun& game, const std::string& current) {
  static std::map<std::string, int> known;
  auto it = known.find(current);
  if (it != known.end()) return it->second;
  return known[current] = right_cell(game, current);
}

TEST(LangLaterVisit, TheGrownUpCheckHasExactlyOneRightAnswer) {
  GameRun game(test_name());
  EXPECT_GE(right_cell(game, "en"), 0);
}

TEST(LangLaterVisit, InstalledPacksComeFirstAndLaterChoicesGoToTheParentCorner) {
  struct Case {
    std::string current;
    int slot;
    std::string taken;
  } cases[] = {
      {"en", 0, "en"},  // the current language first, then the installed ones: "en", "de", "ru", ...
      {"en", 2, "ru"},
      {"ru", 0, "ru"},  // "ru", "de", "en", ...
      {"ru", 1, "de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current + " slot " + std::to_string(c.slot));
    GameRun game(test_name());
    const int cell = known_right_cell(game, c.current);
    ASSERT_GE(cell, 0);
    fs::remove_all(game.save());
    game.save_file("lang_new.ini", "[main]\nlang=" + c.current + "\n");
    game.installed("ru");
    game.installed("de");
    auto script = lang_test::open_check();
    script.push_back(lang_test::answer(100, cell));
    script.push_back(tap(140, slot_x(c.slot), slot_y(c.slot)));
    auto r = game.run(200, script, {"--device-language", "ja"});
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
    EXPECT_EQ(r.current_mod(), c.taken);
    EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{});
    EXPECT_EQ(r.params_of("parent_corner"),
              std::vector<std::string>{R"({"pc":{"language":{"langauge_tap":")" + c.taken + R"("}}})"});
    EXPECT_TRUE(r.params_of("first_steps_1st_session").empty());
  }
}

TEST(LangLaterVisit, BackReturnsToThePhoneWhenNothingIsDownloading) {
  GameRun game(test_name());
  const int cell = known_right_cell(game, "en");
  ASSERT_GE(cell, 0);
  fs::remove_all(game.save());
  game.save_file("lang_new.ini", "[main]\nlang=en\n");
  game.installed("ru");
  game.installed("de");
  auto script = lang_test::open_check();
  script.push_back(lang_test::answer(100, cell));
  script.push_back(key(140, "back"));
  auto r = game.run(180, script, {"--device-language", "ja"});
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "en");
}

}  // namespace
