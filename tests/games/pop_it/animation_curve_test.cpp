/*
 * Checks how an animation curve is sampled and stepped, and how it carries an entity to a target.
 * Both tests take their curve from library(): channel 0 is a straight line, while channel 1
 * already stands at 0.8 halfway. The second test starts a move, then steps it until the curve
 * position reaches 1.
 */
#include "games/pop_it/animation_curve.h"

#include <gtest/gtest.h>

namespace {

eng::fx::CurveLibrary library() {
  std::string error;
  auto lib = eng::fx::CurveLibrary::parse(
      R"({"curves": [{"name": "firework_move", "channels": [
            {"name": "x", "points": [[0, 0], [1, 1]]},
            {"name": "y", "points": [[0, 0], [0.5, 0.8], [1, 1]]}]}]})",
      &error);
  EXPECT_TRUE(lib) << error;
  return lib ? *lib : eng::fx::CurveLibrary{};
}

TEST(AnimationCurve, ReadsItsChannelsAndAdvancesWithinItsRange) {
  auto lib = library();
  AnimationCurve c(lib.get(0), 0.3);
  EXPECT_EQ(c.describe(), "firework_move: 0 x, 1 y");
  // Sampling also moves the curve to 0.5, from which the 0.3 steps below go to 0.8 and then to
  // 1.1, cut to 1.01.
  EXPECT_DOUBLE_EQ(c.evaluate(1, 0.5), 0.8f);
  EXPECT_DOUBLE_EQ(c.curv_pos, 0.5);
  EXPECT_EQ(c.evaluate(2), 0) << "a channel the curve lacks";
  EXPECT_DOUBLE_EQ(c.move(), 0.8);
  EXPECT_DOUBLE_EQ(c.move(), 1.01) << "clamped at 1.01";
  EXPECT_NEAR(c.move(true), 0.3, 1e-12) << "a finished curve wraps to the start first";
  AnimationCurve none;
  EXPECT_EQ(none.evaluate(0, 0.5), 0);
}

// A move by distance at speed 5 covers 512 px a second; a move by speed 25 takes a quarter a frame, so
// four frames bring the entity onto its target and the curve then starts over.
TEST(AnimationCurve, AMoveLandsOnItsTargetInTime) {
  auto lib = library();
  AnimationCurve c(lib.get(0));
  eng::Entity e;
  e.x = 100;
  e.y = 100;
  start_move_by_curve_custom(e, c, 5, 356, 100);
  EXPECT_NEAR(c.curv_spd, 1.0 / 30, 1e-12) << "256 px in half a second";
  const CurveMove m = start_move_by_curve_custom(e, c, 25, 356, 300, false);
  EXPECT_DOUBLE_EQ(c.curv_spd, 0.25);
  int frames = 0;
  // The cap of 100 keeps a curve that never finishes from hanging the test.
  while (c.curv_pos < 1 && frames < 100) {
    move_by_curve(e, c, m, 0, 1);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  // A step places the entity before it advances the curve: the fourth draws at 0.75 and leaves the
  // position at 1, so landing takes a fifth.
  EXPECT_NEAR(e.x, 100 + 256 * 0.75, 1e-6) << "x follows channel 0 at 0.75";
  move_by_curve(e, c, m, 0, 1);
  EXPECT_NEAR(e.x, 356, 1e-9);
  EXPECT_NEAR(e.y, 300, 1e-9);
  EXPECT_DOUBLE_EQ(c.curv_pos, 0.25) << "cleared after the last step, then advanced";
  eng::Entity still;
  start_move_by_curve_custom(still, c, 5, 0, 0);
  EXPECT_DOUBLE_EQ(c.curv_spd, 0.99) << "no distance: at once";
}

}  // namespace
