// Calls, the phone book and the reminders through the headless runner.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
class PhoneCalls : public GameTest {};

json drag(long frame, const char* what, double x, double y) {
  return {{"frame", frame}, {what, 0}, {"x", x}, {"y", y}};
}
}  // namespace

// A delivered reminder counts only while the phone comes back from the background.
TEST_F(PhoneCalls, DeliveredReminderOpensTheIncomingCallOfItsAnimal) {
  struct Case {
    std::vector<json> script;
    std::string platform;
    bool opens;
  } cases[] = {
      {{reminder(10, "7")}, "android", true},  // still within the resume window
      {{reminder(100, "7")}, "android", false},
      {{{{"frame", 60}, {"pause", true}}, reminder(100, "7")}, "android", true},
      {{reminder(10, "7")}, "desktop", false},
  };
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.platform = c.platform;
    in.script = c.script;
    in.frames = 130;
    auto out = run(in);
    EXPECT_EQ(out.entered("incoming") > 0, c.opens);
    if (c.opens) {
      EXPECT_EQ(out.state["global"]["call_id"], 7);
      EXPECT_FALSE(out.has_report(R"({"Function":{"Call":"ring"}})"));
    }
  }
}

// The handset answers past a quarter of the width to the left, declines past it to the right, and
// springs back from exactly a quarter.
TEST_F(PhoneCalls, HandsetDragOnlyActsBeyondAQuarterOfTheWidth) {
  struct Case {
    double to_x, to_y;
    const char* report;
  } cases[] = {
      {kPickX - 144, kPickY, nullptr},
      {kPickX - 150, kPickY, R"({"Function":{"Call":"answer"}})"},
      {kPickX + 150, kPickY, R"({"Function":{"Call":"not_completed"}})"},
      {kPickX - 150, kPickY + 50, nullptr},  // the finger left the handset's row first
  };
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.script = {reminder(5, "3"),
                 drag(30, "down", kPickX, kPickY),
                 drag(32, "move", c.to_x, c.to_y),
                 {{"frame", 34}, {"up", 0}}};
    in.frames = 60;
    auto out = run(in);
    SCOPED_TRACE(c.to_x);
    bool answered = out.has_report(R"({"Function":{"Call":"answer"}})");
    bool declined = out.has_report(R"({"Function":{"Call":"not_completed"}})");
    if (!c.report) {
      EXPECT_FALSE(answered || declined);
      EXPECT_EQ(out.state["scene"], "incoming");
    } else {
      EXPECT_TRUE(out.has_report(c.report));
    }
  }
}

TEST_F(PhoneCalls, TappingTheMarksAnswersAndDeclines) {
  reset_save();
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {reminder(5, "3"), tap(30, kPickX + 192, kPickY)};
  in.frames = 60;
  auto out = run(in);
  EXPECT_TRUE(out.has_report(R"({"Function":{"Call":"not_completed"}})"));
  EXPECT_EQ(out.entered("main", 20), 31 + sound_frames_of("snd_pick")) << "after the click";
  EXPECT_EQ(out.plays_of("snd_pick").size(), 1u);
}

// A click that comes right before a change of scene is heard to its end: the handset on a decline and
// on hanging up, the phone book's card.
TEST_F(PhoneCalls, ClicksBeforeASceneChangeAreHeardInFull) {
  const double card_x = 576.0 / 8 * 3, card_y = 150 * (3 * 0.905 + 0.11);  // card 5: the lion
  struct Case {
    const char* what;
    std::vector<json> script;
    const char* wait_for;
    const char* click;
    const char* next;  // the scene after the click
  } cases[] = {
      {"decline", {reminder(5, "3"), tap(30, kPickX + 192, kPickY)}, "", "snd_pick", "main"},
      {"hang up",
       {key(10, 7), key(20, 7), key(30, 7), tap(50, kCallX, kRowY), tap(100, 288, 870)},
       kPanelsAtRest,
       "snd_pick",
       "main"},
      {"card", {tap(10, kCallX, kRowY), tap(60, card_x, card_y)}, kPanelsAtRest, "snd_click", "call"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.wait_for = c.wait_for;
    in.script = c.script;
    in.frames = 200;
    auto out = run(in);
    auto clicks = out.plays_of(c.click);
    ASSERT_FALSE(clicks.empty());
    const long click = clicks.back();
    EXPECT_EQ(out.entered(c.next, click), click + sound_frames_of(c.click) + 1);
    for (long stop : out.stops_of(c.click)) EXPECT_GE(stop, click + sound_frames_of(c.click)) << "cut";
  }
}

// Incoming and outgoing calls that run to their end both report the completed pair and come home.
TEST_F(PhoneCalls, CompletedCallsSendTheCompletedPair) {
  struct Case {
    std::vector<json> script;
    const char* wait_for;  // the keypad is pressed once the side panels are at rest
  } cases[] = {
      {{reminder(5, "11"), tap(30, kPickX - 192, kPickY)}, ""},
      {{key(10, 1), key(20, 1), key(30, 2), tap(50, kCallX, kRowY)}, kPanelsAtRest},
  };
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.wait_for = c.wait_for;
    in.script = c.script;
    in.frames = 1500;
    auto out = run(in);
    SCOPED_TRACE(c.wait_for);
    EXPECT_EQ(out.plays_of("snd_l11").size(), 5u);
    long done = out.report_frame(R"({"Outgoing":{"cow":"completed"}})");
    ASSERT_GT(done, 0);
    EXPECT_EQ(out.report_frame(R"({"Outgoing":{"Total":"completed"}})"), done);
    EXPECT_EQ(out.entered("main", 60), done + 1);
    EXPECT_EQ(out.plays_of("snd_hang").size(), 1u);
  }
}

// Hanging up during the calling tone goes back at once; a second tap in the closing click is ignored.
TEST_F(PhoneCalls, HangUpDuringTheCallingTone) {
  reset_save();
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.save_files = in_mode(1);
  in.script = {key(10, 7), key(20, 7), key(30, 7), tap(50, kCallX, kRowY), tap(100, 288, 870)};
  in.frames = 140;
  auto out = run(in);
  EXPECT_EQ(out.entered("main", 60), 103 + sound_frames_of("snd_pick")) << "after the click";
  EXPECT_TRUE(out.has_report(R"({"Outgoing":{"tiger":"hang_up_wait"}})"));
  EXPECT_TRUE(out.has_report(R"({"Outgoing":{"Total":"hang_up_wait"}})"));
  EXPECT_EQ(out.plays_of("snd_l1").size(), 0u);
}

// Cards call on a tap; a finger that moved 10 or more between press and release calls nobody.
TEST_F(PhoneCalls, PhoneBookCardTapRules) {
  struct Case {
    double dy;
    bool calls;
  } cases[] = {{0, true}, {9, true}, {10, false}, {-10, false}};
  const double card_x = 576.0 / 8 * 3, card_y = 150 * (3 * 0.905 + 0.11);  // card 5: the lion
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.wait_for = kPanelsAtRest;
    in.save_files = in_mode(1);
    in.script = {
        tap(10, kCallX, kRowY),     drag(40, "down", card_x, card_y), drag(42, "move", card_x, card_y + c.dy),
        {{"frame", 44}, {"up", 0}}, drag(60, "down", 30, 1000),       {{"frame", 62}, {"up", 0}},
        drag(70, "down", 30, 1000), {{"frame", 72}, {"up", 0}}};
    in.frames = 80;
    auto out = run(in);
    SCOPED_TRACE(c.dy);
    EXPECT_TRUE(out.has_report(R"({"phone":{"animal_tap":"Lion"}})"));
    EXPECT_EQ(out.has_report(R"({"Outgoing":{"lion":"call_from_phone_book"}})"), c.calls);
    EXPECT_EQ(out.has_report(R"({"Function":{"Contact":"call"}})"), c.calls);
    if (!c.calls) {
      size_t scrolls = 0;
      for (auto& t : out.telephone()) scrolls += t == R"({"Function":{"Contact":"scroll"}})";
      EXPECT_EQ(scrolls, 1u);
    }
  }
}

// Six reminders at one hour of the day: the hour of the first start when it lies in 11..20, else a
// random one in that range; the stored hour never changes.
TEST_F(PhoneCalls, ReminderHourRules) {
  struct Case {
    std::string clock, stored;
    int hour;  // -1: any of 11..20
    std::string file;
  } cases[] = {
      {"2026-12-30T09:40:12", "", -1, ""},
      {"2026-12-30T15:05:00", "", 15, "15"},
      {"2026-12-30T09:00:00", "15", 15, "15"},
      {"2026-12-30T12:00:00", "21", -1, "21"},
  };
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    if (!c.stored.empty()) in.save_files["flounch.hour"] = c.stored;
    in.clock = c.clock;
    in.frames = 3;
    auto out = run(in);
    SCOPED_TRACE(c.clock);
    ASSERT_EQ(out.notifications.size(), 6u);
    std::vector<std::string> days;
    int hour = -1;
    for (auto& n : out.notifications) {
      std::smatch m;
      std::string time = n["time"];
      ASSERT_TRUE(std::regex_match(time, m, std::regex(R"((\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+))")));
      days.push_back(m[1].str() + "-" + m[2].str() + "-" + m[3].str());
      if (hour < 0) hour = std::stoi(m[4]);
      EXPECT_EQ(std::stoi(m[4]), hour) << "one hour for every reminder";
      EXPECT_EQ(m[5].str() + m[6].str(), c.clock.substr(14, 2) + c.clock.substr(17, 2));
      EXPECT_EQ(n["title"], "Dindolo");
    }
    EXPECT_EQ(days, (std::vector<std::string>{"2026-12-31", "2027-01-01", "2027-01-02", "2027-01-04",
                                              "2027-01-06", "2027-01-08"}));
    if (c.hour >= 0) {
      EXPECT_EQ(hour, c.hour);
    } else {
      EXPECT_GE(hour, 11);
      EXPECT_LE(hour, 20);
    }
    auto file = out.read_save("flounch.hour");
    EXPECT_EQ(file, c.file.empty() ? std::to_string(hour) : c.file);
  }
}

TEST_F(PhoneCalls, ReminderTextsFollowTheDeviceLanguage) {
  const std::vector<std::string> spanish{
      "Elefante",  "Tigre", "Loro",  "Cerdo", "Gallina", "Leon",  "Pinguino", "Mono",  "Panda", "Ardilla",
      "Serpiente", "Vaca",  "Raton", "Gallo", "Pato",    "Perro", "Caballo",  "Cabra", "Oveja", "Gato"};
  struct Case {
    std::string lang, suffix;
  } cases[] = {{"es", " le esta llamando!"}, {"ru", " звонит тебе!"}, {"de", " is calling you!"}};
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.device_language = c.lang;
    in.frames = 3;
    auto out = run(in);
    ASSERT_EQ(out.notifications.size(), 6u);
    for (auto& n : out.notifications) {
      std::string body = n["body"], data = n["data"];
      int id = std::stoi(data);
      ASSERT_GE(id, 0);
      ASSERT_LE(id, 19);
      ASSERT_GE(body.size(), c.suffix.size());
      EXPECT_EQ(body.substr(body.size() - c.suffix.size()), c.suffix);
      if (c.lang == "es") {
        EXPECT_EQ(body, spanish[static_cast<size_t>(id)] + c.suffix);
      }
    }
  }
}
