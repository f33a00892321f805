// Calls, the phone book and the reminders through the headless runner.
#include <gtest/gtest.h>

#include <regex>

#include "tests/phone/game_binary.h"

namespace {
using nlohmann::json;

json drag(long frame, const char* what, double x, double y) {
  return {{"frame", frame}, {what, 0}, {"x", x}, {"y", y}};
}
}  // namespace

// A delivered reminder counts only while the phone comes back from the background.
TEST(PhoneCalls, DeliveredReminderOpensTheIncomingCallOfItsAnimal) {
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
    GameInput in;
    in.save_files = in_mode(1);
    in.platform = c.platform;
    in.script = c.script;
    in.frames = 130;
    auto out = run_game(in);
    EXPECT_EQ(out.entered("incoming") > 0, c.opens);
    if (c.opens) {
      EXPECT_EQ(out.state["global"]["call_id"], 7);
      EXPECT_FALSE(out.has_report(R"({"Function":{"Call":"ring"}})"));
    }
  }
}

// The handset answers past a quarter of the width to the left, declines past it to the right, and
// springs back from exactly a quarter.
TEST(PhoneCalls, HandsetDragOnlyActsBeyondAQuarterOfTheWidth) {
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
    GameInput in;
    in.save_files = in_mode(1);
    in.script = {reminder(5, "3"),
                 drag(30, "down", kPickX, kPickY),
                 drag(32, "move", c.to_x, c.to_y),
                 {{"frame", 34}, {"up", 0}}};
    in.frames = 60;
    auto out = run_game(in);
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

TEST(PhoneCalls, TappingTheMarksAnswersAndDeclines) {
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {reminder(5, "3"), tap(30, kPickX + 192, kPickY)};
  in.frames = 60;
  auto out = run_game(in);
  EXPECT_TRUE(out.has_report(R"({"Function":{"Call":"not_completed"}})"));
  EXPECT_EQ(out.entered("main", 20), 31);
  EXPECT_EQ(out.plays_of("snd_pick").size(), 1u);
}

// Incoming and outgoing calls that run to their end both report the completed pair and come home.
TEST(PhoneCalls, CompletedCallsSendTheCompletedPair) {
  constexpr long S = kPanelsAtRest;  // the keypad is pressed once the side panels are at rest
  struct Case {
    std::vector<json> script;
    long from;
  } cases[] = {
      {{reminder(5, "11"), tap(30, kPickX - 192, kPickY)}, 0},
      {{key(S + 10, 1), key(S + 20, 1), key(S + 30, 2), tap(S + 50, kCallX, kRowY)}, S},
  };
  for (auto& c : cases) {
    GameInput in;
    in.save_files = in_mode(1);
    in.script = c.script;
    in.frames = c.from + 1500;
    auto out = run_game(in);
    SCOPED_TRACE(c.from);
    EXPECT_EQ(out.plays_of("snd_l11").size(), 5u);
    long done = out.report_frame(R"({"Outgoing":{"cow":"completed"}})");
    ASSERT_GT(done, 0);
    EXPECT_EQ(out.report_frame(R"({"Outgoing":{"Total":"completed"}})"), done);
    EXPECT_EQ(out.entered("main", c.from + 60), done + 1);
    EXPECT_EQ(out.plays_of("snd_hang").size(), 1u);
  }
}

// Hanging up during the calling tone goes back at once; a second tap in the closing click is ignored.
TEST(PhoneCalls, HangUpDuringTheCallingTone) {
  constexpr long S = kPanelsAtRest;
  GameInput in;
  in.save_files = in_mode(1);
  in.script = {key(S + 10, 7), key(S + 20, 7), key(S + 30, 7), tap(S + 50, kCallX, kRowY),
               tap(S + 100, 288, 870)};
  in.frames = S + 140;
  auto out = run_game(in);
  EXPECT_EQ(out.entered("main", S + 60), S + 103);
  EXPECT_TRUE(out.has_report(R"({"Outgoing":{"tiger":"hang_up_wait"}})"));
  EXPECT_TRUE(out.has_report(R"({"Outgoing":{"Total":"hang_up_wait"}})"));
  EXPECT_EQ(out.plays_of("snd_l1").size(), 0u);
}

// Cards call on a tap; a finger that moved 10 or more between press and release calls nobody.
TEST(PhoneCalls, PhoneBookCardTapRules) {
  struct Case {
    double dy;
    bool calls;
  } cases[] = {{0, true}, {9, true}, {10, false}, {-10, false}};
  const double card_x = 576.0 / 8 * 3, card_y = 150 * (3 * 0.905 + 0.11);  // card 5: the lion
  constexpr long S = kPanelsAtRest;
  for (auto& c : cases) {
    GameInput in;
    in.save_files = in_mode(1);
    in.script = {tap(S + 10, kCallX, kRowY),
                 drag(S + 40, "down", card_x, card_y),
                 drag(S + 42, "move", card_x, card_y + c.dy),
                 {{"frame", S + 44}, {"up", 0}},
                 drag(S + 60, "down", 30, 1000),
                 {{"frame", S + 62}, {"up", 0}},
                 drag(S + 70, "down", 30, 1000),
                 {{"frame", S + 72}, {"up", 0}}};
    in.frames = S + 80;
    auto out = run_game(in);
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
TEST(PhoneCalls, ReminderHourRules) {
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
    GameInput in;
    in.save_files = in_mode(1);
    if (!c.stored.empty()) in.save_files["flounch.hour"] = c.stored;
    in.clock = c.clock;
    in.frames = 3;
    auto out = run_game(in);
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

TEST(PhoneCalls, ReminderTextsFollowTheDeviceLanguage) {
  const std::vector<std::string> spanish{
      "Elefante",  "Tigre", "Loro",  "Cerdo", "Gallina", "Leon",  "Pinguino", "Mono",  "Panda", "Ardilla",
      "Serpiente", "Vaca",  "Raton", "Gallo", "Pato",    "Perro", "Caballo",  "Cabra", "Oveja", "Gato"};
  struct Case {
    std::string lang, suffix;
  } cases[] = {{"es", " le esta llamando!"}, {"ru", " звонит тебе!"}, {"de", " is calling you!"}};
  for (auto& c : cases) {
    GameInput in;
    in.save_files = in_mode(1);
    in.device_language = c.lang;
    in.frames = 3;
    auto out = run_game(in);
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
