// The status bar through the headless runner: the battery's charging show, the clock's cuckoo and its
// marker, and the desktop development keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
constexpr double kBatX = 495, kClockX = 115, kBarY = 72;
const char* kBattery = R"({"Function":"battery"})";
const char* kClock = R"({"Function":"Clock"})";

class PhoneWidgets : public GameTest {};

size_t count_of(const std::vector<std::string>& list, const std::string& what) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), what));
}
}  // namespace

// A tap starts the 151-frame show: the first sound in the next frame, the second 80 frames after it.
// Mode 6 keeps it silent; a playing song, or a call, ignores the tap altogether.
TEST_F(PhoneWidgets, BatteryTapPlaysItsTwoSoundsAndReports) {
  struct Case {
    const char* what;
    int mode;
    std::vector<json> before;  // what happens before the battery tap at frame 40
    bool reported, sounds;
  } cases[] = {
      {"notes", 0, {}, true, true},
      {"quartet", 6, {}, false, false},  // the band's stage hides the battery and makes it deaf
      {"song", 1, {tap(10, kSongX, kSongY)}, false, false},
      {"call", 1, {key(5, 7), key(12, 7), key(19, 7), tap(26, kCallX, kRowY)}, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    in.wait_for = kPanelsAtRest;  // taps wait for the side panels to rest
    in.save_files = in_mode(c.mode);
    in.script = c.before;
    in.script.push_back(tap(40, kBatX, kBarY));
    in.frames = 130;
    auto out = run(in);
    EXPECT_EQ(count_of(out.telephone(), kBattery), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(out.report_frame(kBattery), 40);
    }
    EXPECT_EQ(out.plays_of("snd_bat1"), c.sounds ? std::vector<long>{41} : std::vector<long>{});
    EXPECT_EQ(out.plays_of("snd_bat2"), c.sounds ? std::vector<long>{121} : std::vector<long>{});
  }
}

// A second tap within the show starts it again; leaving the scene drops the second sound.
TEST_F(PhoneWidgets, BatteryShowRestartsAndStaysInItsScene) {
  GameInput again;
  again.wait_for = kPanelsAtRest;  // taps wait for the side panels to rest
  again.save_files = in_mode(1);
  again.script = {tap(10, kBatX, kBarY), tap(60, kBatX, kBarY)};
  again.frames = 160;
  auto twice = run(again);
  EXPECT_EQ(count_of(twice.telephone(), kBattery), 2u);
  EXPECT_EQ(twice.plays_of("snd_bat2"), std::vector<long>{141});
  EXPECT_EQ(twice.plays_of("snd_bat1").front(), 11);

  GameInput leave;
  leave.wait_for = kPanelsAtRest;  // taps wait for the side panels to rest
  leave.save_files = in_mode(1);
  leave.script = {tap(10, kBatX, kBarY), tap(20, kCallX, kRowY)};  // the phone book opens
  leave.frames = 120;
  reset_save();
  auto left = run(leave);
  ASSERT_GT(left.entered("list_new"), 20);
  EXPECT_LT(left.entered("list_new"), 91);
  EXPECT_EQ(left.plays_of("snd_bat1"), std::vector<long>{11});
  EXPECT_TRUE(left.plays_of("snd_bat2").empty());
}

// The clock sings once it is tapped, and remembers the tap for later runs; mode 6, songs and the call
// scenes leave it silent.
TEST_F(PhoneWidgets, ClockTapPlaysTheCuckooAndLeavesItsMarker) {
  struct Case {
    const char* what;
    int mode;
    std::vector<json> before;
    bool acts;
  } cases[] = {
      {"animals", 1, {}, true},
      {"quartet", 6, {}, false},
      {"song", 1, {tap(10, kSongX, kSongY)}, false},
      {"incoming",
       1,
       {{{"frame", 5}, {"notification", {{"type", "x"}, {"status", 1}, {"data", "4"}}}}},
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    // Taps wait for the side panels to rest; a delivered reminder opens its call only at the start of a
    // run, and the call's own scene covers the clock anyway.
    if (std::string(c.what) != "incoming") in.wait_for = kPanelsAtRest;
    in.save_files = in_mode(c.mode);
    in.script = c.before;
    in.script.push_back(tap(40, kClockX, kBarY));
    in.frames = 50;
    auto out = run(in);
    EXPECT_EQ(out.has_report(kClock), c.acts);
    EXPECT_EQ(out.plays_of("snd_cokcoo"), c.acts ? std::vector<long>{40} : std::vector<long>{});
    EXPECT_EQ(out.in_save("clock.pressed"), c.acts);
    if (c.acts) {
      EXPECT_EQ(out.read_save("clock.pressed"), "");
    }
  }
}

// Space restarts the run, R the phone screen, Ctrl rings the child; only the desktop build answers.
TEST_F(PhoneWidgets, DesktopDevelopmentKeys) {
  struct Case {
    const char* key;
    std::string platform;
    const char* scene;  // entered in frame 11, or nullptr for nothing
  } cases[] = {
      {"ctrl", "desktop", "incoming"}, {"ctrl", "android", nullptr}, {"r", "desktop", "main"},
      {"r", "android", nullptr},       {"space", "desktop", "main"}, {"space", "ios", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.platform);
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.platform = c.platform;
    in.script = {{{"frame", 10}, {"key", c.key}}};
    in.frames = 20;
    auto out = run(in);
    EXPECT_EQ(out.scenes.size(), c.scene ? 2u : 1u);
    if (c.scene) {
      EXPECT_EQ(out.entered(c.scene, 0), 11);
    }
    EXPECT_EQ(out.has_report(R"({"Function":{"Call":"ring"}})"), c.scene && std::string(c.key) == "ctrl");
    bool new_run = std::string(c.key) == "space" && c.scene;
    EXPECT_EQ(out.state["global"]["gruns"], new_run ? 2 : 1);
  }
}
