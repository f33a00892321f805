// The games menu, the dance menu and the dances, driven headless as a child would.
#include <gtest/gtest.h>

#include "tests/phone/game_binary.h"

namespace {
using nlohmann::json;

constexpr double kGamesX = 288, kGamesY = 831.6, kDanceX = 96, kDanceY = 707;
constexpr long kOpen = kPanelsAtRest + 10;

json down(long f, double x, double y) {
  return {{"frame", f}, {"down", 0}, {"x", x}, {"y", y}};
}
json move(long f, double x, double y) {
  return {{"frame", f}, {"move", 0}, {"x", x}, {"y", y}};
}
json up(long f) {
  return {{"frame", f}, {"up", 0}};
}
long count_of(const GameOutput& out, const std::string& params) {
  long n = 0;
  for (auto& e : out.events)
    if (e.value("params", "") == params) ++n;
  return n;
}
}  // namespace

// An untouched games menu closes 12 s after it opened; key 9 under it (where the gym entry stands, a game
// still to come) is deaf before and sounds after.
TEST(GameMenus, AMenuLeftAloneClosesAfterTwelveSecondsAndTouchReturns) {
  GameInput in;
  in.save_files = in_mode(0);
  const long opened = kOpen + 2 + 3;  // the games button acts 3 frames after its lift
  in.script = {tap(kOpen, kGamesX, kGamesY), key(opened + 100, 9), key(opened + 730, 9)};
  in.frames = opened + 760;
  auto out = run_game(in);
  auto plays = out.plays_of("game_sounds/dialer_btns/pt_9.ogg");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_GT(plays[0], opened + 720);
}

// A press on an entry that slides away at once still opens it five frames later.
TEST(GameMenus, APressOnAnEntrySlidingAwayStillOpensIt) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY), down(kOpen + 20, 288, 489.4), move(kOpen + 21, 520, 100),
               up(kOpen + 24)};
  in.frames = kOpen + 40;
  auto out = run_game(in);
  EXPECT_EQ(out.entered("dance"), kOpen + 20 + 6);
  EXPECT_EQ(out.state["global"]["dance_id"], 0);
  EXPECT_EQ(out.state["global"]["visit_one_dance"], true);
}

// The dance button does nothing in the band mode or under an open menu.
TEST(GameMenus, TheDanceButtonIsDeafInBandModeAndUnderAMenu) {
  {
    GameInput in;
    in.save_files = in_mode(6);
    in.script = {tap(kOpen, kDanceX, kDanceY)};
    in.frames = kOpen + 20;
    EXPECT_EQ(count_of(run_game(in), R"({"dance":"dance_tap"})"), 0);
  }
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kGamesX, kGamesY), tap(kOpen + 20, kDanceX, kDanceY)};
  in.frames = kOpen + 40;
  EXPECT_EQ(count_of(run_game(in), R"({"dance":"dance_tap"})"), 0);
}

// Two fingers on two entries give one choice.
TEST(GameMenus, TwoFingersOnTwoEntriesRunOneChoice) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY),
               down(kOpen + 20, 288, 489.4),
               {{"frame", kOpen + 22}, {"down", 1}, {"x", 428}, {"y", 489.4}},
               up(kOpen + 30),
               {{"frame", kOpen + 30}, {"up", 1}}};
  in.frames = kOpen + 40;
  auto out = run_game(in);
  EXPECT_EQ(out.entered("dance"), kOpen + 26);
  EXPECT_EQ(out.state["global"]["dance_id"], 0);
}

// Every dance returns to the phone by itself; those that report a completion report it once.
TEST(Dances, EveryDanceEndsOnThePhoneByItselfWithOneCompletion) {
  struct Case {
    double x, y;
    const char* animal;
    const char* whole;  // the completion report, "" for none
  } cases[] = {
      {148, 489.4, "pigeon", ""},
      {288, 489.4, "humster", R"({"all_sessions":{"dance":{"dance_whole":"hamster"}}})"},
      {428, 489.4, "frog", R"({"all_sessions":{"dance":{"dance_whole":"frog"}}})"},
      {148, 614.4, "monkey", R"({"all_sessions":{"dance":{"dance_whole":"monkey"}}})"},
      {288, 614.4, "ladybug", R"({"all_sessions":{"dance":{"dance_whole":"bag"}}})"},
      {428, 614.4, "raccoon", ""},
      {148, 739.4, "cat_dance", ""},
      {288, 739.4, "new_year_dance", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.animal);
    GameInput in;
    in.save_files = in_mode(1);
    in.script = {tap(kOpen, kDanceX, kDanceY), tap(kOpen + 20, c.x, c.y)};
    in.frames = kOpen + 20 + 45 * 60;
    auto out = run_game(in);
    const long entered = out.entered("dance");
    ASSERT_GT(entered, 0);
    EXPECT_GT(out.entered("main", entered), entered + 20 * 60);
    if (*c.whole) {
      long n = 0;
      for (auto& e : out.events)
        if (e["name"] == "all_sessions" && e.value("params", "") == c.whole) ++n;
      EXPECT_EQ(n, 1);
    }
    EXPECT_EQ(count_of(out, R"({"left_show_unfinished":""})"), 0);
  }
}
