// First starts and later visits of the language screen, played through the game program headless on
// the Android build, with the voice packs the build made.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/game_test.h"

namespace {

// Runs on the Android build from an empty save area: no language chosen yet.
class LangRuns : public FreshInstallTest {
 protected:
  // A later visit: `current` chosen, the Russian and German packs installed.
  void later_visit(const std::string& current) {
    reset_save();
    save_file("lang_new.ini", "[main]\nlang=" + current + "\n");
    installed("ru");
    installed("de");
  }
  int right_cell(const std::string& current);
  int known_right_cell(const std::string& current);
};
class LangFirstStart : public LangRuns {};
class LangLaterVisit : public LangRuns {};

TEST_F(LangFirstStart, AnEnglishDeviceTakesEnglishAtOnce) {
  auto r = play(30, {}, {"--device-language", "en_GB.UTF-8"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main"})) << "no blink of the language screen";
  EXPECT_EQ(r.current_mod(), "en");
  EXPECT_TRUE(in_save("lang.choose"));
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"en"}})"});
}

TEST_F(LangFirstStart, AGermanDeviceFetchesGermanAndReturnsToMain) {
  auto r = play(120, {}, {"--device-language", "de"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "de");
  EXPECT_EQ(r.state.value("scene", ""), "main");
  EXPECT_TRUE(in_save("de/one.ogg")) << "the pack lies where the phrases are looked for";
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"de"}})"});
  // The next start keeps it without asking.
  auto again = play(10, {}, {"--device-language", "de"});
  EXPECT_EQ(again.scene_names(), std::vector<std::string>{"main"});
  EXPECT_EQ(again.current_mod(), "de");
}

TEST_F(LangFirstStart, AnUnknownDeviceLanguageWaitsForAChoiceAndTheFirstChoiceIsReportedAsSuch) {
  // Back does nothing yet; then the second flag (Spanish) is fetched and taken.
  auto r = play(200, {key(20, "back"), tap(40, slot_x(1), slot_y(1))}, {"--device-language", "ja"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "es");
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            (std::vector<std::string>{R"({"language_selection":{"langauge_tap":"es"}})",
                                      R"({"language_selection":{"language_success":"es"}})"}));
  EXPECT_TRUE(r.params_of("parent_corner").empty());
}

// Runs the check with each answer in turn: the runs are the same up to the answer, so exactly one
// cell holds the sum. Returns that cell (-1 if none or several) after checking what each answer did.
int LangRuns::right_cell(const std::string& current) {
  int right = -1, rights = 0;
  for (int cell = 0; cell < 4; ++cell) {
    later_visit(current);
    auto script = open_check();
    script.push_back(answer(100, cell));
    auto r = play(140, script, {"--device-language", "ja"});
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

TEST_F(LangFirstStart, InstalledPacksStandFirstInReverseBaseOrder) {
  const std::pair<int, std::string> cases[] = {{0, "de"}, {1, "ru"}, {2, "en"}, {3, "es"}};
  for (const auto& [slot, code] : cases) {
    SCOPED_TRACE(slot);
    reset_save();
    installed("ru");
    installed("de");
    auto r = play(40, {tap(10, slot_x(slot), slot_y(slot))}, {"--device-language", "ja", "--network", "off"});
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
int LangRuns::known_right_cell(const std::string& current) {
  static std::map<std::string, int> known;
  auto it = known.find(current);
  if (it != known.end()) return it->second;
  return known[current] = right_cell(current);
}

TEST_F(LangLaterVisit, TheGrownUpCheckHasExactlyOneRightAnswer) {
  EXPECT_GE(right_cell("en"), 0);
}

TEST_F(LangLaterVisit, InstalledPacksComeFirstAndLaterChoicesGoToTheParentCorner) {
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
    const int cell = known_right_cell(c.current);
    ASSERT_GE(cell, 0);
    later_visit(c.current);
    auto script = open_check();
    script.push_back(answer(100, cell));
    script.push_back(tap(140, slot_x(c.slot), slot_y(c.slot)));
    auto r = play(200, script, {"--device-language", "ja"});
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
    EXPECT_EQ(r.current_mod(), c.taken);
    EXPECT_EQ(r.misses_in("lang"), std::vector<std::string>{});
    EXPECT_EQ(r.params_of("parent_corner"),
              std::vector<std::string>{R"({"pc":{"language":{"langauge_tap":")" + c.taken + R"("}}})"});
    EXPECT_TRUE(r.params_of("first_steps_1st_session").empty());
  }
}

TEST_F(LangLaterVisit, BackReturnsToThePhoneWhenNothingIsDownloading) {
  const int cell = known_right_cell("en");
  ASSERT_GE(cell, 0);
  later_visit("en");
  auto script = open_check();
  script.push_back(answer(100, cell));
  script.push_back(key(140, "back"));
  auto r = play(180, script, {"--device-language", "ja"});
  EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  EXPECT_EQ(r.current_mod(), "en");
}

}  // namespace
