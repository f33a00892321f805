// Taps that end an entity from inside its own callback, in ordinary play.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
class EntityLifetime : public GameTest {};

// The caller's portrait in the incoming-call screen.
constexpr double kPortraitX = 288, kPortraitY = 493;

json finger(long frame, const char* what, int device, double x, double y) {
  return {{"frame", frame}, {what, device}, {"x", x}, {"y", y}};
}
}  // namespace

// The portrait answers through the handset, which ends itself mid-tap; with a second finger on the
// answer mark in the same frame the handset is asked twice and must answer once.
TEST_F(EntityLifetime, TappingTheCallersPortraitAnswersOnce) {
  const std::vector<std::vector<json>> scripts = {
      {reminder(5, "3"), tap(30, kPortraitX, kPortraitY)},
      {reminder(5, "3"), finger(30, "down", 0, kPortraitX, kPortraitY),
       finger(30, "down", 1, kPickX - 192, kPickY), {{"frame", 32}, {"up", 0}}, {{"frame", 32}, {"up", 1}}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.size());
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.script = script;
    in.frames = 60;
    auto out = run(in);
    const long incoming = out.entered("incoming");
    ASSERT_GT(incoming, 0);
    ASSERT_LT(incoming, 30) << "the tap lands in the incoming call";
    const auto reports = out.telephone();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), R"({"Function":{"Call":"answer"}})"), 1);
    EXPECT_EQ(out.state["scene"], "incoming") << "the talk goes on";
  }
}
