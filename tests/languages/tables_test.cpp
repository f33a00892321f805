// The language tables and the arithmetic of the language screen, without a running game.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/global.h"
#include "engine/services/text_image.h"
#include "languages/banner_no.h"
#include "languages/controller_language.h"
#include "languages/languages.h"

namespace {

std::vector<std::string> head(const std::vector<std::string>& v, size_t n) {
  // Clamps to the length of the list, so a short one fails the comparison instead of being read
  // past its end.
  return {v.begin(), v.begin() + static_cast<long>(std::min(n, v.size()))};
}

TEST(ListOrder, InstalledFirstInReverseBaseOrderThenLocale) {
  struct Case {
    std::vector<std::string> installed;
    std::string locale;
    std::vector<std::string> starts;
    bool found;
  } cases[] = {
      {{"en", "ru", "de"}, "", {"de", "ru", "en", "es", "fr", "pt", "it"}, false},
      {{"en", "ru", "de"}, "ru", {"ru", "de", "en", "es", "fr"}, true},
      {{"en"}, "ja", {"en", "es", "ru", "fr"}, false},
      {{"en"}, "in", {"in", "en", "es", "ru"}, true},
      {{"en", "ro", "es"}, "en", {"en", "ro", "es", "ru"}, true},
  };
  // Going through the base order and moving each installed code to the front turns en, ru, de into
  // de, ru, en; the rest keep base order. A known locale then goes in front, installed or not,
  // while an empty or unknown one such as ja changes nothing and reports false.
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that never writes it fails.
    bool found = !c.found;
    auto list = lang::list_order(c.installed, c.locale, &found);
    EXPECT_EQ(head(list, c.starts.size()), c.starts) << "locale " << c.locale;
    EXPECT_EQ(found, c.found) << "locale " << c.locale;
    auto sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a code twice";
    EXPECT_EQ(list.size(), 20u);
  }
}

TEST(Languages, FlagFramesAndReadyAnswers) {
  const std::pair<const char*, int> frames[] = {{"en", 0},  {"it", 11}, {"ar", 6}, {"zh", 7}, {"in", 10},
                                                {"ro", 19}, {"ja", 0},  {"", 0},   {"xx", 0}};
  // Frame 0 is both English and the answer for an empty or unknown code, so 0 alone does not prove
  // that a code is known.
  for (auto [code, frame] : frames) EXPECT_EQ(get_lng_numb(code), frame) << code;
  // The answer must be a JSON object whose r is the text ready; spacing and further keys do not
  // matter, and malformed text gives false.
  EXPECT_TRUE(lang::is_ready(R"({"r":"ready"})"));
  EXPECT_TRUE(lang::is_ready(R"({ "r" : "ready", "x": 1 })"));
  for (const char* answer : {R"({"r":"missing"})", "ready", "", "{", R"(["ready"])", R"({"r":1})"})
    EXPECT_FALSE(lang::is_ready(answer)) << answer;
}

TEST(ConnectionMessage, ByCodeWithTheEnglishDefault) {
  reset_global();
  // An empty code falls back on this current language, hence German below, while an unknown code
  // gets English even though German is current.
  global.current_mod = "de";
  EXPECT_EQ(t_conn_error("ar"), "نعتذر. لا يوجد اتصال بالإنترنت!");
  EXPECT_EQ(t_conn_error("ja"), "おっと。いいえ、インターネット接続！");
  EXPECT_EQ(t_conn_error(""), "Hoppla. Keine Internetverbindung!");
  for (const char* code : {"en", "xx", "sw", "../de"})
    EXPECT_EQ(t_conn_error(code), "Oops. No internet connection!");
  reset_global();
}

// Feeds the shown progress frame by frame with the steps it asks for.
struct Bar {
  ShownProgress p;
  std::deque<double> steps;
  int asked = 0;
  // The step taken from the front goes back to the end, so a short list serves any number of
  // frames. The list must not be empty when a step is asked for.
  double frame(double real) {
    return p.advance(real, 436, [&] {
      ++asked;
      double s = steps.front();
      steps.pop_front();
      steps.push_back(s);
      return s;
    });
  }
};

TEST(ShownProgress, StartsAheadCreepsOncePerSecondAndStopsAtNinety) {
  Bar bar;
  bar.p.begin_fill_prog = 0.15;
  bar.steps = {0.1};
  EXPECT_DOUBLE_EQ(bar.frame(0), 0.15 * 436);
  // The first step comes when the timer has run out: FPS frames later, then every FPS + 1 frames.
  for (int i = 0; i < 60; ++i) bar.frame(0);
  EXPECT_EQ(bar.asked, 1);
  EXPECT_NEAR(bar.p.fake_dl, 0.25, 1e-9);
  // Eight steps of 0.1 in all lead from 0.15 to 0.95: 0.85 is still under 0.9 and gets one more.
  // The loop leaves time for about 20.
  for (int i = 0; i < 61 * 20; ++i) bar.frame(0);
  EXPECT_NEAR(bar.p.fake_dl, 0.95, 1e-9) << "creeps past 0.9 once, then no more";
  const int asked = bar.asked;
  // The held bar shows 414.2 + 0.05 = 414.25, and the extra 0.05 does not add up over the 300
  // frames. A real 0.5 is too low to move it.
  for (int i = 0; i < 300; ++i) EXPECT_NEAR(bar.frame(0.5), 0.95 * 436 + 0.05, 1e-9);
  EXPECT_EQ(bar.asked, asked);
  // The real progress overtakes the shown one.
  EXPECT_DOUBLE_EQ(bar.frame(0.97), 0.97 * 436);
  EXPECT_DOUBLE_EQ(bar.p.fake_dl, 0.97);
}

TEST(ShownProgress, RealProgressAheadIsShownAsItIs) {
  Bar bar;
  bar.p.begin_fill_prog = 0.1;
  bar.steps = {0.05};
  EXPECT_DOUBLE_EQ(bar.frame(0.4), 0.4 * 436);
  EXPECT_DOUBLE_EQ(bar.frame(0.3), 0.4 * 436) << "never goes back";
}

}  // namespace

namespace {

// What the language screen asks of the data tree, for every one of the twenty languages.
TEST(AssetAudit, EveryLanguageHasItsFlagAndItsSpokenFailure) {
  const std::filesystem::path data = DINDOLO_DATA_DIR;
  auto flags = nlohmann::json::parse(std::ifstream(data / "sprites" / "spr_flags.json"), nullptr, false);
  auto button = nlohmann::json::parse(std::ifstream(data / "sprites" / "spr_ch_lang.json"), nullptr, false);
  // One frame per language; the flag numbers run from 0 for en to 19 for ro.
  EXPECT_EQ(flags.value("frames", 0), 20);
  EXPECT_EQ(button.value("frames", 0), 20);
  for (auto code : lang::base_order()) {
    const std::string c(code);
    EXPECT_TRUE(
        std::filesystem::exists(data / "game_sounds/language_download_error" / c / "language_download.ogg"))
        << c;
    if (c != "en") {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(DINDOLO_PACKS_DIR) / (c + ".zip"))) << c;
    }
  }
  for (const char* name : {"spr_outline", "spr_dl", "spr_sel", "spr_no_wifi", "spr_bar", "spr_checker",
                           "spr_captcha_close", "spr_banner_no", "spr_baner", "spr_panel", "spr_helper"})
    EXPECT_TRUE(std::filesystem::exists(data / "sprites" / (std::string(name) + ".png"))) << name;
}

// The banner draws its message with the system fonts: every script of the table comes out whole.
TEST(ConnectionMessage, EveryMessageRendersWithoutMissingGlyphs) {
  eng::services::PangoTextRenderer pango;
  for (const char* code : {"ru", "ar", "de", "es", "fa", "fr", "he", "hi", "in", "it", "ja",
                           "ko", "nl", "pl", "pt", "ro", "th", "tr", "uk", "vi", "zh", "en"}) {
    auto image = pango.render(t_conn_error(code), 24, eng::services::kTextCentred, 400);
    EXPECT_EQ(image.unknown_glyphs, 0) << code;
    // The lower bound catches an image with next to nothing drawn, the upper one a message wider
    // than the 400 asked for.
    EXPECT_GT(image.bitmap.width, 40) << code;
    EXPECT_LE(image.bitmap.width, 400) << code;
  }
}

}  // namespace
