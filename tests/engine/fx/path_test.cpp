/*
 * Checks a point that moves in a straight line at a fixed speed per step and calls back once on
 * arrival. Each case steps the path by hand and compares the frame of the callback with the frame
 * count promised at the start. Other tests chain a second leg from inside the callback and hold a
 * path still, by zero speed or by stop().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/path.h"

using eng::fx::PathPoint;
using eng::fx::StraightPath;

TEST(StraightPath, ArrivesExactlyOnTheExpectedFrame) {
  struct Case {
    PathPoint from, to;
    float speed;
    int arrival;
  } cases[] = {
      {{0, 0}, {90, 0}, 9, 10},                                 // the gym's 30 % of 30
      {{0, 0}, {100, 0}, 9, 12},                                // the last step is short
      {{10, 10}, {40, 50}, 10, 5},                              // a 3-4-5 diagonal
      {{500, 100}, {30, 100}, 20, 24}, {{7, 7}, {7, 7}, 5, 1},  // already there: ends on the first step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrival);
    StraightPath path;
    int ends = 0, end_frame = -1, frame = 0;
    // The callback runs inside step() and reads the loop's frame by reference, which is how the
    // arrival frame is caught. A distance of 100 at speed 9 needs 11 full steps and a last one of
    // 1, so 12.
    path.start(c.from, c.to, c.speed, [&] {
      ++ends;
      end_frame = frame;
    });
    EXPECT_EQ(path.frames_total(), c.arrival);
    PathPoint last = c.from;
    // Five steps more than needed, to show that the callback does not fire again after arrival.
    for (frame = 1; frame <= c.arrival + 5; ++frame) {
      PathPoint p = path.step();
      if (frame < c.arrival) {
        // Never past the end, and moving by the speed each frame.
        EXPECT_NEAR(std::hypot(p.x - last.x, p.y - last.y), c.speed, 1e-3) << frame;
        EXPECT_TRUE(path.active());
      }
      last = p;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(end_frame, c.arrival);
    EXPECT_EQ(path.position().x, c.to.x);
    EXPECT_EQ(path.position().y, c.to.y);
    EXPECT_FALSE(path.active());
  }
}

TEST(StraightPath, EndCallbackMayStartTheNextLeg) {
  StraightPath path;
  int legs = 0;
  path.start({0, 0}, {10, 0}, 5, [&] {
    ++legs;
    // This replaces the path's leg while step() is still calling back from the old one, so step()
    // must not reset anything afterwards. Each leg takes two steps, which makes four in all.
    path.start({10, 0}, {10, 10}, 5, [&] { ++legs; });
  });
  for (int i = 0; i < 4; ++i) path.step();
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(path.position().y, 10);
}

TEST(StraightPath, StoppedOrStillPathsNeverEnd) {
  StraightPath still;
  int ends = 0;
  still.start({0, 0}, {10, 0}, 0, [&] { ++ends; });
  StraightPath stopped;
  stopped.start({0, 0}, {10, 0}, 1, [&] { ++ends; });
  stopped.step();
  stopped.stop();
  for (int i = 0; i < 20; ++i) {
    still.step();
    stopped.step();
  }
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(still.position().x, 0);
  EXPECT_EQ(stopped.position().x, 1);
}
