/*
 * Checks that curves parsed from JSON give the right value for a channel at a position, and that
 * bad input is refused with a message saying why. The tests of good input share one JSON text: a
 * curve with a linear and a smooth channel, and a step-shaped smooth curve that would show any
 * overshoot. Loading from a path is checked through the log instead, because a failed load returns
 * an empty library.
 */
#include <gtest/gtest.h>

#include "engine/fx/curve.h"
#include "engine/io/log.h"

using eng::fx::CurveLibrary;

namespace {

const char* kCurves = R"({"curves": [
  {"name": "move", "channels": [
    {"name": "x", "points": [[0, 0], [0.5, 0.8], [1, 1]]},
    {"name": "y", "interpolation": "smooth", "points": [[0, 0], [0.5, 0.8], [1, 1]]}]},
  {"name": "lift", "channels": [
    {"name": "up", "interpolation": "smooth", "points": [[0, 0], [0.4, 0], [0.5, 20], [1, 20]]}]}]})";

}  // namespace

TEST(AnimationCurve, LinearAndSmoothChannels) {
  std::string error;
  auto lib = CurveLibrary::parse(kCurves, &error);
  ASSERT_TRUE(lib) << error;
  ASSERT_EQ(lib->size(), 2);
  const auto* move = lib->get(0);
  ASSERT_TRUE(move);
  EXPECT_EQ(lib->get("move"), move);
  EXPECT_EQ(lib->get(5), nullptr);
  EXPECT_EQ(lib->get("none"), nullptr);
  // Halfway between (0, 0) and (0.5, 0.8) the linear channel gives 0.4. A position outside 0 to 1
  // takes the value of the nearest end point, and a channel index that does not exist gives 0.
  struct Case {
    int channel;
    float position, expected;
  } cases[] = {
      {0, 0, 0}, {0, 0.25f, 0.4f}, {0, 0.5f, 0.8f}, {0, 0.75f, 0.9f}, {0, 1, 1},    {0, -1, 0},
      {0, 2, 1}, {1, 0, 0},        {1, 0.5f, 0.8f}, {1, 1, 1},        {2, 0.5f, 0}, {-1, 0.5f, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(move->evaluate(c.channel, c.position), c.expected, 1e-5) << c.channel << " at " << c.position;
  // Smooth passes through the points but bends between them: above the straight line here.
  EXPECT_GT(move->evaluate(1, 0.25f), 0.4f);
  EXPECT_LT(move->evaluate(1, 0.25f), 0.8f);
  EXPECT_EQ(move->describe(), "move: 0 x, 1 y");
}

// A step made smooth must not dip below or rise above its flat parts.
TEST(AnimationCurve, SmoothNeverOvershoots) {
  auto lib = CurveLibrary::parse(kCurves, nullptr);
  const auto* lift = lib->get("lift");
  float previous = -1;
  for (int i = 0; i <= 100; ++i) {
    float v = lift->evaluate(0, i / 100.0f);
    EXPECT_GE(v, 0) << i;
    EXPECT_LE(v, 20) << i;
    EXPECT_GE(v, previous) << i;
    previous = v;
  }
  // Both positions lie between two points of equal value, so the result must be exact, not just
  // near.
  EXPECT_EQ(lift->evaluate(0, 0.2f), 0);
  EXPECT_EQ(lift->evaluate(0, 0.7f), 20);
}

TEST(AnimationCurve, BadFilesAreRefused) {
  // The message is matched as a substring, so the wording around it may change.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{", "not valid JSON"},
      {"{\"curve\": []}", "no \"curves\""},
      {R"({"curves": [{"name": "a"}]})", "no channels"},
      {R"({"curves": [{"name": "a", "channels": [{"points": []}]}]})", "has no points"},
      {R"({"curves": [{"name": "a", "channels": [{"points": [[0, "x"]]}]}]})", "not [position, value]"},
      {R"({"curves": [{"name": "a", "channels": [{"points": [[0.5, 0], [0.5, 1]]}]}]})", "increasing"},
      {R"({"curves": [{"name": "a", "channels": [{"interpolation": "bouncy", "points": [[0, 0]]}]}]})",
       "unknown interpolation"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CurveLibrary::parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<std::string> lines;
  eng::set_log_to_stderr(false);
  eng::set_log_sink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(CurveLibrary::load("/nonexistent/curves.json").size(), 0);
  // The sink refers to the local lines, and a failing ASSERT leaves the test at once, so the log
  // is restored before the checks.
  eng::set_log_sink(nullptr);
  eng::set_log_to_stderr(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot read"), std::string::npos);
}
