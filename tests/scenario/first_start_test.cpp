// What a child meets on the phone's first start and at every start after: the language taken or
// fetched, the application's start on the phone screen the child really sees, keys that answer at
// once, the start mode and the reminders.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;

class FirstStart : public FreshInstallTest {
 protected:
  // A remote value "random_mod" = 2 in every fetch.
  std::string random_remote() {
    save_file("rc.json", R"({"random_mod": 2})");
    return (root / "save/rc.json").string();
  }
};

class EveryStart : public GameTest {};

// Visits of the phone book (the call button with nothing dialled), each left with its back button, one
// every 100 frames.
std::vector<json> phone_book_visits(int n) {
  std::vector<json> script;
  for (long f = 0; f < 100L * n; f += 100) {
    script.push_back(tap(f + 10, kCallX, kRowY));
    script.push_back(tap(f + 60, 30, 1000));
  }
  return script;
}

// Frames that the first idle call waits: 15 s after the phone screen the child first sees.
constexpr long kFirstIdleCall = 900;
constexpr long kPanelPeek = 120;  // the left panel peeks out for two seconds before it slides home

TEST_F(FirstStart, AnEnglishDeviceOpensStraightOnThePhoneWithTheApplicationsStart) {
  GameInput in;
  in.device_language = "en";
  in.options = {"--remote-config", random_remote()};
  in.script = {wait_line(0, kPanelsAtRest)};
  in.frames = kFirstIdleCall + 5;
  auto r = run(in);
  ASSERT_EQ(r.rc, 0) << r.err;
  // No blink of an empty language screen: the phone first, then the first idle call at 15 s.
  ASSERT_EQ(r.scenes.size(), 2u);
  EXPECT_EQ(r.scenes[0], (json{{"frame", 0}, {"scene", "main"}}));
  EXPECT_EQ(r.scenes[1]["frame"], kFirstIdleCall);
  EXPECT_EQ(r.current_mod(), "en");
  EXPECT_NE(r.read_save("lang_new.ini").find("lang=\"en\""), std::string::npos);
  EXPECT_EQ(r.params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"en"}})"});
  EXPECT_GT(r.held(kPanelsAtRest), kPanelPeek) << "the left panel peeked out first";
  // The very first run keeps the band mode, whatever the remote value says.
  EXPECT_EQ(r.global()["snd_mode"], 6);
  EXPECT_TRUE(r.params_of("first_mod").empty());
}

TEST_F(FirstStart, AGermanDeviceFetchesItsPackAndThePhoneAfterItIsTheApplicationsStart) {
  GameInput in;
  in.device_language = "de";
  in.options = {"--remote-config", random_remote()};
  in.frames = 200;
  auto first = run(in);
  ASSERT_EQ(first.rc, 0) << first.err;
  ASSERT_EQ(first.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
  const long phone = first.entered("main", 0);
  EXPECT_EQ(first.current_mod(), "de");

  // The same start again, now watching the panels from the phone screen the child sees, up to the
  // first idle call 15 s after it.
  reset_save();
  in.options = {"--remote-config", random_remote()};
  in.script = {wait_line(phone, kPanelsAtRest)};
  in.frames = phone + kFirstIdleCall + 5;
  auto r = run(in);
  ASSERT_EQ(r.entered("main", 0), phone) << "the same inputs, the same frames";
  EXPECT_GT(r.held(kPanelsAtRest), phone + kPanelPeek) << "the left panel peeked out there";
  ASSERT_EQ(r.scenes.size(), 4u);
  EXPECT_EQ(r.scenes[3]["frame"], phone + kFirstIdleCall);
  EXPECT_EQ(r.global()["snd_mode"], 6);
  EXPECT_TRUE(r.params_of("first_mod").empty()) << "no random mode on the very first run";
}

// The right panel starts at its edge: the keys beside it sound from the first frames.
TEST_F(EveryStart, TheKeysBesideTheRightPanelAnswerFromTheStart) {
  GameInput in;
  in.save_files = in_mode(0);
  in.script = {key(5, 3), key(15, 6), key(25, 9)};
  in.frames = 40;
  auto r = run(in);
  EXPECT_EQ(r.plays_of("game_sounds/dialer_btns/pt_3.ogg"), std::vector<long>{5});
  EXPECT_EQ(r.plays_of("game_sounds/dialer_btns/pt_6.ogg"), std::vector<long>{15});
  EXPECT_EQ(r.plays_of("game_sounds/dialer_btns/pt_9.ogg"), std::vector<long>{25});
}

// With the remote value 2 the mode is drawn once a run: coming back from the phone book keeps it.
TEST_F(EveryStart, ARandomStartModeIsDrawnOnceAndStaysForTheRun) {
  save_file("rc.json", R"({"random_mod": 2})");
  GameInput in;
  in.save_files = in_mode(0);
  in.options = {"--remote-config", (root / "save/rc.json").string()};
  in.wait_for = kPanelsAtRest;
  in.script = phone_book_visits(3);
  in.frames = 300;
  auto r = run(in);
  ASSERT_EQ(r.rc, 0) << r.err;
  const auto scenes = r.scene_names();
  ASSERT_EQ(std::count(scenes.begin(), scenes.end(), "list_new"), 3);
  const auto drawn = r.params_of("first_mod");
  ASSERT_EQ(drawn.size(), 1u) << "drawn at the first return, never again";
  EXPECT_EQ(drawn[0], R"({")" + std::to_string(r.global()["snd_mode"].get<int>()) + R"(":""})");
  EXPECT_EQ(r.global()["random_mode"], 2);
}

// Every visit of the phone screen schedules the reminders afresh: six pending, one a day.
TEST_F(EveryStart, VisitsOfThePhoneLeaveSixPendingReminders) {
  GameInput in;
  in.save_files = in_mode(1);
  in.wait_for = kPanelsAtRest;
  in.script = phone_book_visits(3);
  in.frames = 300;
  auto r = run(in);
  const auto scenes = r.scene_names();
  ASSERT_EQ(std::count(scenes.begin(), scenes.end(), "main"), 4);
  auto schedule = json::parse(r.read_save("notifications.json"), nullptr, false);
  ASSERT_TRUE(schedule.is_object() && schedule["pending"].is_array()) << r.read_save("notifications.json");
  const auto& pending = schedule["pending"];
  ASSERT_EQ(pending.size(), 6u);
  std::vector<std::string> days;  // "2026-12-31T15:00:00" -> the date
  for (auto& p : pending) days.push_back(p.value("time", "").substr(0, 10));
  std::sort(days.begin(), days.end());
  EXPECT_EQ(std::unique(days.begin(), days.end()), days.end()) << "one reminder a day";
}

}  // namespace
