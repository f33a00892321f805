/*
 * Checks the random generator and the simulated clock on their own, without an engine. Generators
 * are compared in pairs: equal seeds and equal calls must give equal results.
 */
#include "engine/app/clock.h"
#include "engine/app/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(RandomTest, IntegerDrawsIncludeBothEnds) {
  eng::Random r(1);
  std::set<long long> seen;
  // With 2000 draws over five values, one that never turns up points to a wrong range, not to bad
  // luck.
  for (int i = 0; i < 2000; ++i) {
    const auto v = r.irandom(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<long long>{3, 4, 5, 6, 7}));
  EXPECT_EQ(r.irandom(5, 5), 5);
  const auto swapped = r.irandom(9, 2);
  EXPECT_TRUE(swapped >= 2 && swapped <= 9);
}

TEST(RandomTest, SameSeedSameSequenceAndShuffleKeepsTheElements) {
  eng::Random a(42), b(42);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(a.irandom(0, 1000), b.irandom(0, 1000));
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8}, w = v;
  // Both generators have made the same 50 draws by now; one extra draw on either side would make
  // the shuffles differ.
  a.shuffle(v);
  b.shuffle(w);
  EXPECT_EQ(v, w);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (int i = 0; i < 100; ++i) {
    const double x = a.random(2.5);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 2.5);
  }
}

TEST(RandomTest, TwoReseedsAtTheSameClockDifferButRepeatAcrossRuns) {
  eng::Random a(0), b(0);
  a.reseed_from_clock(1000.0);
  const auto first = a.seed();
  a.reseed_from_clock(1000.0);
  // The seed depends on more than the clock value, or two reseeds at 1000.0 would be equal.
  EXPECT_NE(a.seed(), first);
  b.reseed_from_clock(1000.0);
  EXPECT_EQ(b.seed(), first);
}

TEST(ClockTest, SimulatedClockAdvancesOneSixtiethPerFrame) {
  auto c = eng::Clock::simulated("2026-12-30T23:59:59");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->iso(), "2026-12-30T23:59:59");
  // Sixty steps of 1/60 s make one second, enough to cross midnight.
  for (int i = 0; i < 60; ++i) c->advance_frame();
  const auto t = c->local();
  EXPECT_EQ(c->iso(), "2026-12-31T00:00:00");
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.weekday, 4) << "31 December 2026 is a Thursday";
}

TEST(ClockTest, BadDateTimesAreRefused) {
  for (const char* bad : {"", "2026-12-30", "2026-02-30T10:00:00", "2026-13-01T10:00:00", "2026-12-30T24:00:00",
                          "2026-12-30T10:00:00Z", "yesterday"})
    EXPECT_FALSE(eng::Clock::simulated(bad)) << bad;
  // 2028 is a leap year.
  EXPECT_TRUE(eng::Clock::simulated("2028-02-29T10:00:00"));
}

}  // namespace
