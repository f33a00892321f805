// The status bar's widgets frame by frame in the game's own process: the signal's attention pulse and
// the battery's charging frames.
#include "phone/status_widgets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/live_game.h"

using StatusBar = LiveGameTest;

namespace {
constexpr double kBatX = 495, kClockX = 115, kBarY = 72;

// Frames at which the pulse is running (blinked false), as runs [first, last].
std::vector<std::pair<long, long>> pulse_runs(LiveGameTest& g, long until,
                                              std::vector<int>* counts = nullptr) {
  std::vector<std::pair<long, long>> runs;
  while (g.frame() < until) {
    g.frames(1);
    auto* s = g.engine->world().first<signal_bars>();
    if (!s) continue;
    if (!s->blinked) {
      if (runs.empty() || runs.back().second != g.frame() - 1) runs.push_back({g.frame(), g.frame()});
      runs.back().second = g.frame();
    } else if (!runs.empty() && runs.back().second == g.frame() - 1 && counts) {
      counts->push_back(s->blink);
    }
  }
  return runs;
}
}  // namespace

// Until the clock is first tapped, the time pulses three times 5 s after the start and every 10 s after.
TEST_F(StatusBar, SignalPulsesForAttentionUntilTheClockIsTapped) {
  boot_phone(1);
  auto* s = engine->world().first<signal_bars>();
  ASSERT_NE(s, nullptr);
  long start = frame();
  tap(start + 500, 30, 1000);  // a touch on the phone's frame holds off the first idle call
  std::vector<int> counts;
  auto runs = pulse_runs(*this, start + 960, &counts);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first - start, 300);
  EXPECT_EQ(runs[1].first - runs[0].first, 600);
  for (auto& r : runs) {
    // The start jumps to the beginning of a swing, then three full swings of ten frames.
    EXPECT_EQ(r.second - r.first + 1, 30);
  }
  EXPECT_EQ(counts, (std::vector<int>{4, 4}));

  tap(frame() + 1, kClockX, kBarY);
  tap(frame() + 300, 30, 1000);
  auto later = pulse_runs(*this, frame() + 700);
  EXPECT_TRUE(later.empty());
  EXPECT_TRUE(std::filesystem::exists(root / "save/clock.pressed"));
}

TEST_F(StatusBar, ClockMarkerKeepsTheSignalQuietInLaterRuns) {
  std::ofstream(root / "save/clock.pressed").flush();
  boot_phone(1);
  auto* s = engine->world().first<signal_bars>();
  ASSERT_NE(s, nullptr);
  EXPECT_LT(s->timer(1), 0);
  EXPECT_TRUE(pulse_runs(*this, frame() + 400).empty());
}

// The show's frames follow its step counter; the level flicker (frames 0..2) pauses meanwhile.
TEST_F(StatusBar, BatteryChargingFramesFollowTheShow) {
  boot_phone(1);
  auto* b = engine->world().first<bat>();
  ASSERT_NE(b, nullptr);
  auto expected = [](int step) {
    struct Mark {
      int from, frame;
    } marks[] = {{134, 1}, {119, 2}, {104, 3}, {99, 4}, {94, 3}, {89, 4},
                 {84, 3},  {79, 4},  {64, 2},  {49, 1}, {34, 0}};
    int frame = 0;
    for (auto& m : marks)
      if (step <= m.from) frame = m.frame;
    return frame;
  };
  run_until_panels_rest();  // the left panel peeks out at the start of a run
  long press = frame() + 1;
  tap(press, kBatX, kBarY);
  run_before(press);
  for (int i = 0; i < 151; ++i) {
    frames(1);
    ASSERT_EQ(b->step, 150 - i);
    ASSERT_EQ(b->image_index, expected(b->step)) << "step " << b->step;
  }
  EXPECT_GT(b->timer(0), 0);
  // The tap put the idle call 10 s away: the flicker is watched on this screen until shortly before.
  for (int i = 0; i < 400; ++i) {
    frames(1);
    ASSERT_EQ(engine->world().first<bat>(), b);
    ASSERT_GE(b->image_index, 0);
    ASSERT_LE(b->image_index, 2);
  }
}

TEST(ClockText, HourAndMinuteWithLeadingZeros) {
  struct Case {
    int h, m;
    const char* text;
  } cases[] = {{9, 5, "09:05"}, {12, 30, "12:30"}, {0, 0, "00:00"}, {23, 59, "23:59"}};
  for (auto& c : cases) EXPECT_EQ(clock_text(c.h, c.m), c.text);
}
