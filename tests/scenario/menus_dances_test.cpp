// The games menu, the dance menu and the dances, driven headless as a child would.
#include <gtest/gtest.h>

#include "engine/gfx/png.h"
#include "tests/support/game_test.h"

namespace {
using nlohmann::json;

constexpr double kGamesX = 288, kGamesY = 831.6, kDanceX = 96, kDanceY = 707;
constexpr long kOpen = 10;  // counted from the side panels at rest

json down(long f, double x, double y) {
  return {{"frame", f}, {"down", 0}, {"x", x}, {"y", y}};
}
json move(long f, double x, double y) {
  return {{"frame", f}, {"move", 0}, {"x", x}, {"y", y}};
}
json up(long f) {
  return {{"frame", f}, {"up", 0}};
}
class GameMenus : public GameTest {
 protected:
  // Every run starts once the side panels are back at rest, from a save area of its own.
  GameRecord play(GameInput in) {
    in.wait_for = kPanelsAtRest;
    reset_save();
    return run(in);
  }
};
class Dances : public GameMenus {};

long count_of(const GameRecord& out, const std::string& params) {
  long n = 0;
  for (auto& e : out.events)
    if (e.value("params", "") == params) ++n;
  return n;
}
}  // namespace

// An untouched games menu closes 12 s after it opened (a press on the frame between its entries is
// no choice and closes nothing), and the keypad answers again after.
TEST_F(GameMenus, AMenuLeftAloneClosesAfterTwelveSecondsAndTouchReturns) {
  GameInput in;
  in.save_files = in_mode(0);
  const long opened = kOpen + 2 + 3;  // the games button acts 3 frames after its lift
  in.script = {tap(kOpen, kGamesX, kGamesY), tap(opened + 100, 288, 665), key(opened + 730, 4)};
  in.frames = opened + 760;
  auto out = play(in);
  auto plays = out.plays_of("game_sounds/dialer_btns/pt_4.ogg");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_GT(plays[0], opened + 720);
}

// A press on an entry that slides away at once still opens it five frames later.
TEST_F(GameMenus, APressOnAnEntrySlidingAwayStillOpensIt) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY), down(kOpen + 20, 288, 489.4), move(kOpen + 21, 520, 100),
               up(kOpen + 24)};
  in.frames = kOpen + 40;
  auto out = play(in);
  EXPECT_EQ(out.entered("dance"), kOpen + 20 + 6);
  EXPECT_EQ(out.state["global"]["dance_id"], 0);
  EXPECT_EQ(out.state["global"]["visit_one_dance"], true);
}

// The dance button does nothing in the band mode, with the right panel pulled out or under an open menu.
TEST_F(GameMenus, TheDanceButtonIsDeafInBandModeAndUnderAMenu) {
  {
    GameInput in;
    in.save_files = in_mode(6);
    in.script = {tap(kOpen, kDanceX, kDanceY)};
    in.frames = kOpen + 20;
    EXPECT_EQ(count_of(play(in), R"({"dance":"dance_tap"})"), 0);
  }
  {
    GameInput in;
    in.save_files = in_mode(1);
    in.script = {{{"frame", 80}, {"down", 0}, {"x", 570}, {"y", 500}},
                 {{"frame", 81}, {"move", 0}, {"x", 500}, {"y", 500}},
                 {{"frame", 82}, {"move", 0}, {"x", 400}, {"y", 500}},
                 {{"frame", 83}, {"move", 0}, {"x", 346}, {"y", 500}},
                 {{"frame", 84}, {"tap", {{"x", kDanceX}, {"y", kDanceY}, {"device", 1}}}},
                 {{"frame", 90}, {"up", 0}}};
    in.frames = 100;
    EXPECT_EQ(count_of(play(in), R"({"dance":"dance_tap"})"), 0);
  }
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kGamesX, kGamesY), tap(kOpen + 20, kDanceX, kDanceY)};
  in.frames = kOpen + 40;
  EXPECT_EQ(count_of(play(in), R"({"dance":"dance_tap"})"), 0);
}

// Two fingers on two entries give one choice.
TEST_F(GameMenus, TwoFingersOnTwoEntriesRunOneChoice) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY),
               down(kOpen + 20, 288, 489.4),
               {{"frame", kOpen + 22}, {"down", 1}, {"x", 428}, {"y", 489.4}},
               up(kOpen + 30),
               {{"frame", kOpen + 30}, {"up", 1}}};
  in.frames = kOpen + 40;
  auto out = play(in);
  EXPECT_EQ(out.entered("dance"), kOpen + 26);
  EXPECT_EQ(out.state["global"]["dance_id"], 0);
}

// A choice made just before the 12-s time-out still opens its dance: the time-out waits for it.
TEST_F(GameMenus, AChoiceJustBeforeTheTimeOutStillOpens) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY), tap(kOpen + 717, 428, 489.4)};
  in.frames = kOpen + 740;
  auto out = play(in);
  EXPECT_EQ(out.entered("dance"), kOpen + 723);
  EXPECT_EQ(out.state["global"]["dance_id"], 1);
}

// Every dance returns to the phone by itself; those that report a completion report it once.
TEST_F(Dances, EveryDanceEndsOnThePhoneByItselfWithOneCompletion) {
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
    auto out = play(in);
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

namespace {

// The hamster dance chosen from the dance menu; the scene comes 6 frames after the entry's press.
std::vector<json> to_hamster_dance() {
  return {tap(kOpen, kDanceX, kDanceY), tap(kOpen + 20, 288, 489.4)};
}
constexpr long kHamsterEntered = kOpen + 26;
}  // namespace

// Opening the games menu stops a playing song, the report and the stop in the menu's first frame.
TEST_F(GameMenus, OpeningTheGamesMenuStopsTheSong) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kSongX, kSongY), tap(kOpen + 60, kGamesX, kGamesY)};
  in.frames = kOpen + 90;
  auto out = play(in);
  std::string song;
  for (auto& s : out.sounds)
    if (s["op"] == "play" && s["name"].get<std::string>().find("snd_song") != std::string::npos)
      song = s["name"];
  ASSERT_FALSE(song.empty());
  const long opened = kOpen + 60 + 2 + 3;
  EXPECT_EQ(out.report_frame(R"({"Function":{"Music":"not_completed"}})"), opened);
  EXPECT_EQ(out.stops_of(song), std::vector<long>{opened});
}

// The drawing-games menu speaks its tutorial, hints every 6.5 s after the first 10 s, and once a press
// outside has closed it no hint follows and the phone hears touches again.
TEST_F(GameMenus, TheDrawingGamesMenuHintsUntilItIsClosed) {
  GameInput in;
  in.save_files = in_mode(0);
  const long opened = kOpen + 20 + 5;
  in.script = {tap(kOpen, kGamesX, kGamesY), tap(kOpen + 20, 148, 595.6), tap(opened + 1400, 288, 900),
               key(opened + 1410, 2)};
  in.frames = opened + 2200;
  auto out = play(in);
  EXPECT_EQ(out.plays_of("game_sounds/draw_neon/nd_tutorial_1.ogg"), std::vector<long>{opened});
  EXPECT_EQ(out.plays_of("game_sounds/draw_neon/nd_tutorial_hint.ogg"),
            (std::vector<long>{opened + 600, opened + 990, opened + 1380}));
  EXPECT_EQ(out.plays_of("game_sounds/dialer_btns/pt_2.ogg").size(), 1u);
}

// The games button wears its badge until both drawing games were opened once.
TEST_F(GameMenus, TheBadgeShowsUntilBothDrawingGamesWereOpened) {
  auto badge_red = [this](const std::map<std::string, std::string>& save) {
    GameInput in;
    in.save_files = in_mode(1);
    in.save_files.insert(save.begin(), save.end());
    auto shot = (root / "badge.png").string();
    in.screenshots = {{kOpen, shot}};
    in.frames = kOpen + 2;
    play(in);
    eng::gfx::Pixels px;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(shot, &px, &error)) << error;
    const auto* p = &px.rgba[static_cast<size_t>((762 * px.width + 243) * 4)];
    return p[0] > 200 && p[1] < 140 && p[2] > 80;  // the badge's coral, not the orange button under it
  };
  EXPECT_TRUE(badge_red({}));
  EXPECT_TRUE(badge_red({{"draw_neon.ini", "[visited]\nneon=1\n"}}));
  EXPECT_FALSE(badge_red({{"draw_neon.ini", "[visited]\nneon=1\nbengal=1\n"}}));
}

// A pause mid-dance holds the hamster on the beat on Android, so its end comes later by the pause; iOS
// animations run at their own rate and end on time.
TEST_F(Dances, APauseDelaysTheEndOnAndroidNotOnIos) {
  auto back_home = [this](const std::string& platform, bool pause) {
    GameInput in;
    in.platform = platform;
    in.save_files = in_mode(1);
    in.script = to_hamster_dance();
    if (pause) {
      in.script.push_back({{"frame", kHamsterEntered + 600}, {"pause", true}});
      in.script.push_back({{"frame", kHamsterEntered + 1200}, {"pause", false}});
    }
    in.frames = kHamsterEntered + 3400;
    return play(in).entered("main", kHamsterEntered);
  };
  const long android = back_home("android", false), android_paused = back_home("android", true);
  ASSERT_GT(android, 0);
  EXPECT_NEAR(android_paused - android, 600, 16);
  EXPECT_EQ(back_home("ios", true), back_home("ios", false));
}

// Leaving during the intro: no unfinished report and the music never plays. Leaving after the music
// started: one unfinished report, and the music stops with the scene.
TEST_F(Dances, LeavingEarlyDuringTheIntroAndAfterTheMusicStarted) {
  struct Case {
    long back_after;
    long unfinished;
    bool music;
  } cases[] = {{30, 0, false}, {300, 1, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.back_after);
    GameInput in;
    in.save_files = in_mode(1);
    in.script = to_hamster_dance();
    in.script.push_back(tap(kHamsterEntered + c.back_after, 62, 952));
    in.frames = kHamsterEntered + c.back_after + 200;
    auto out = play(in);
    const long home = out.entered("main", kHamsterEntered);
    ASSERT_GT(home, 0);
    EXPECT_EQ(count_of(out, R"({"left_show_unfinished":""})"), c.unfinished);
    EXPECT_EQ(out.plays_of("snd_hamster.ogg").size(), c.music ? 1u : 0u);
    if (c.music) {
      EXPECT_EQ(out.stops_of("snd_hamster.ogg"), std::vector<long>{home - 1});
    }
  }
}

namespace {
// The dance entry at (x, y) of the dance menu, chosen as soon as the menu is up.
std::vector<json> to_dance(double x, double y) {
  return {tap(kOpen, kDanceX, kDanceY), tap(kOpen + 20, x, y)};
}
long first_frame_of(const GameRecord& out, const std::string& name, const std::string& params) {
  for (auto& e : out.events)
    if (e["name"] == name && e.value("params", "") == params) return e["frame"].get<long>();
  return -1;
}
}  // namespace

// Spent time counts from the music for the hamster and from the scene for the monkey (whose first
// report has a name of its own); the ladybugs' music comes 21 frames after they appear.
TEST_F(Dances, ReportsAndTheLadybugsMusicComeOnTheirFrames) {
  {
    GameInput in;
    in.save_files = in_mode(1);
    in.script = to_dance(288, 489.4);
    in.frames = kOpen + 26 + 124 + 700;
    auto out = play(in);
    const long start =
        first_frame_of(out, "all_sessions", R"({"all_sessions":{"dance":{"enter":"hamster"}}})");
    ASSERT_GT(start, 0);
    EXPECT_EQ(out.plays_of("snd_hamster.ogg"), std::vector<long>{start});
    EXPECT_EQ(first_frame_of(out, "all_sessions", R"({"dance_humster":{"spent_time":"10"}})"), start + 599);
  }
  {
    GameInput in;
    in.save_files = in_mode(1);
    in.script = to_dance(148, 614.4);
    in.frames = kOpen + 26 + 1300;
    auto out = play(in);
    const long scene = out.entered("dance");
    EXPECT_EQ(first_frame_of(out, "all_sessions", R"({"dance_monkey_monkey":{"spent_time":"10"}})"),
              scene + 599);
    EXPECT_EQ(first_frame_of(out, "all_sessions", R"({"dance_monkey":{"spent_time":"20"}})"), scene + 1199);
    EXPECT_EQ(first_frame_of(out, "all_sessions", R"({"dance_monkey":{"spent_time":"10"}})"), -1);
  }
  GameInput in;
  in.save_files = in_mode(1);
  in.script = to_dance(288, 614.4);
  in.frames = kOpen + 26 + 400;
  auto out = play(in);
  const long bag = first_frame_of(out, "all_sessions", R"({"all_sessions":{"dance":{"enter":"bag"}}})");
  ASSERT_GT(bag, 0);
  EXPECT_EQ(out.plays_of("snd_ladybag_dance"), std::vector<long>{bag + 21});
}

// The sparklers' fizz never plays twice at once, however many dancers hold a burning sparkler.
TEST_F(Dances, TheNewYearSparklersFizzOneAtATime) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = to_dance(288, 739.4);
  in.frames = kOpen + 26 + 1500;
  auto out = play(in);
  auto fizz = out.plays_of("game_sounds/dance/bengal_fire.ogg");
  ASSERT_GE(fizz.size(), 2u);
  for (size_t i = 1; i < fizz.size(); ++i) EXPECT_GE(fizz[i] - fizz[i - 1], 96) << i;  // 1.6 s apart at least
}

// The dance menu's frame is taller than the games menu's: a press in its top band keeps it open.
TEST_F(GameMenus, APressInTheDanceMenusTopBandKeepsItOpen) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {tap(kOpen, kDanceX, kDanceY), tap(kOpen + 20, 288, 425), tap(kOpen + 40, 288, 489.4)};
  in.frames = kOpen + 60;
  EXPECT_EQ(play(in).entered("dance"), kOpen + 46);
}

// The two animated entries of the drawing-games menu are tapped on their pictures: the raccoon left of
// the middle opens neon drawing, with its report and its visit kept; the middle between them is no entry.
TEST_F(GameMenus, TheDrawingGamesEntriesAreTappedOnTheirPictures) {
  GameInput in;
  in.save_files = in_mode(1);
  // A stand-in board, found in the save area before the shipped tree.
  in.save_files["scenes/draw_neon.json"] =
      R"({"name": "draw_neon", "width": 576, "height": 1024, "entities": []})";
  const long opened = kOpen + 25;
  in.script = {tap(kOpen, kGamesX, kGamesY), tap(kOpen + 20, 148, 595.6), tap(opened + 20, 288, 420),
               tap(opened + 40, 218, 512)};
  in.frames = opened + 60;
  auto out = play(in);
  EXPECT_EQ(out.plays_of("snd_click").back(), opened + 40);
  EXPECT_EQ(out.entered("draw_neon"), opened + 46);
  EXPECT_EQ(first_frame_of(out, "rm_draw_neon", R"({"enter":"main_menu"})"), opened + 45);
  EXPECT_NE(out.read_save("draw_neon.ini").find("neon"), std::string::npos);
  for (long f : out.plays_of("snd_click")) EXPECT_NE(f, opened + 20);
}
