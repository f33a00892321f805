// Hamster runner played as a child would: taps, waiting, and the cinema bars.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/games/play_route.h"

namespace {
using nlohmann::json;

const std::string kSounds = "game_sounds/hamster_runner/ham_run_";

class Runner : public GameTest {
 protected:
  GameRecord play(std::vector<json> then, long frames, std::vector<std::pair<long, std::string>> shots = {}) {
    auto in = play_input("hamster_run", "runner_idle", std::move(then), frames);
    in.screenshots = std::move(shots);
    return run(in);
  }
  // The sketches started, by number, in order (the 6 chain counts at its start).
  static std::vector<int> sketches(const GameRecord& r) {
    std::vector<int> out;
    for (auto& [f, name] : plays_starting(r, kSounds + "action_")) {
      const std::string rest = name.substr((kSounds + "action_").size());
      if (rest.find("6_idle") != std::string::npos || rest.find("6_out") != std::string::npos) continue;
      out.push_back(std::stoi(rest));
    }
    return out;
  }
  static bool black_bar(const std::filesystem::path& shot) {
    eng::gfx::Pixels px;
    std::string error;
    if (!eng::gfx::load_png(shot.string(), &px, &error)) return false;
    const uint8_t* c = px.at(288, 40);
    return c[0] < 10 && c[1] < 10 && c[2] < 10;
  }
};

// Left alone: the hint and its voice after five idle seconds, a sketch of its own after seven, with no
// bars; the own sketches come from their bag of four.
TEST_F(Runner, LeftAloneItHintsThenPerformsOnItsOwn) {
  const auto shot = root / "own.png";
  auto r = play({}, 2900, {{440, shot.string()}});
  const long idle = r.held("runner_idle");
  auto hint = r.plays_of("en_hamster_game_repeat");
  ASSERT_FALSE(hint.empty());
  EXPECT_EQ(hint[0] - idle, 300);
  auto own = sketches(r);
  ASSERT_GE(own.size(), 4u);
  EXPECT_EQ(plays_starting(r, kSounds + "action_")[0].first - idle, 420);
  EXPECT_EQ(std::set<int>(own.begin(), own.begin() + 4), (std::set<int>{2, 3, 4, 9}));
  EXPECT_FALSE(black_bar(shot));
}

// Ten taps, each while idle, show the ten tap sketches once each, with the bars closed in 9 frames.
TEST_F(Runner, TenTapsShowTheTenTapSketches) {
  std::vector<json> s;
  for (int k = 0; k < 10; ++k) {
    if (k > 0) s.push_back(wait_line(30, "runner_idle"));
    s.push_back(tap(0, 300, 300));
  }
  const auto shot = root / "bars.png";
  s.push_back({{"frame", 9}, {"screenshot", shot.string()}});
  auto r = play(s, 1200);  // the ten sketches need more than the wait allowance alone
  auto tapped = sketches(r);
  ASSERT_EQ(tapped.size(), 10u);
  EXPECT_EQ(std::set<int>(tapped.begin(), tapped.end()), (std::set<int>{0, 1, 5, 6, 7, 8, 10, 11, 12, 13}));
  EXPECT_TRUE(black_bar(shot));
  for (auto* part : {"action_6_idle", "action_6_out"}) EXPECT_TRUE(r.played(kSounds + part + ".ogg")) << part;
}

// Presses all through a sketch queue exactly one more, which follows with no idle between; a press early
// in the intro does nothing.
TEST_F(Runner, OnlyThePressesOfASketchsLastTwoSecondsQueueOne) {
  auto route = enter_game("hamster_run");
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.script = route.script;
  in.script.push_back(tap(route.entered + 20, 300, 300));  // early in the intro
  in.script.push_back(wait_line(route.entered + 25, "runner_idle"));
  for (int k = 0; k < 18; ++k)
    in.script.push_back(tap(10 * k, 300, 300));  // within the shortest first sketch
  in.frames = 700;
  auto r = run(in);
  const long idle = r.held("runner_idle");
  auto all = plays_starting(r, kSounds + "action_");
  ASSERT_FALSE(all.empty());
  EXPECT_GE(all[0].first, idle) << "nothing started in the intro";
  EXPECT_EQ(sketches(r).size(), 2u) << "the first tap's sketch and one queued";
}

}  // namespace
