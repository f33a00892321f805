// Hamster feeding played as a child would: taps on the foods, the flight, the eating and the verdict.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/games/play_route.h"

namespace {
using nlohmann::json;

const std::vector<std::string> kFoods{
    "burger", "sausage", "milkshake", "onion", "cucumber", "maize", "pepper", "sushi",    "tomato", "tea",
    "fish",   "milk",    "eggs",      "pizza", "jelly",    "cake",  "steak",  "icecream", "lemon",  "cheese"};
// A food's middle on the table, by slot.
double food_x(int slot) {
  return 221.6 + 135 * slot;
}
constexpr double kFoodY = 905;

class Feeding : public GameTest {
 protected:
  GameRecord play(std::vector<json> then, long frames) {
    auto in = play_input("humster_eat", "foods_ready", std::move(then), frames);
    return run(in);
  }
  // The name voices, as food ids in the order played.
  static std::vector<int> named(const GameRecord& r) {
    std::vector<int> out;
    for (auto& [f, name] : plays_starting(r, "en_g9_"))
      for (int id = 0; id < 20; ++id)
        if (name == "en_g9_" + kFoods[static_cast<size_t>(id)]) out.push_back(id);
    return out;
  }
};

std::string verdict_of(int id) {
  if (id == 3 || id == 6 || id == 18) return "nottasty";
  if (id == 10 || id == 19) return "spoild";
  return "tasty";
}

// Five feedings in a row: each tap names one food, which arrives, is eaten with its own sound and judged
// two seconds later; the reports count on; a second tap while a food flies does nothing; the music plays on.
TEST_F(Feeding, FiveFeedingsInARowEachArriveAndAreJudged) {
  std::vector<json> s;
  for (int k = 0; k < 5; ++k) {
    if (k > 0) s.push_back(wait_line(30, "foods_ready"));
    s.push_back(tap(0, food_x(k % 3), kFoodY));
    s.push_back(tap(6, food_x((k + 1) % 3), kFoodY));  // while the first flies
  }
  auto r = play(s, 300);
  ASSERT_EQ(r.rc, 0);
  const auto ids = named(r);
  ASSERT_EQ(ids.size(), 5u) << "one name voice per feeding";
  const auto gives = r.params_of("feed_hamster_tap");
  ASSERT_EQ(gives.size(), 10u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(gives[2 * k], "{\"give_" + std::to_string(k + 1) + "\":\"" + std::to_string(ids[k]) + "\"}");
    EXPECT_EQ(gives[2 * k + 1], R"({"prgoress":"1"})");
    auto eat = r.plays_of("hamster_eating_ham_" + std::to_string(ids[k]));
    ASSERT_FALSE(eat.empty()) << ids[k];
  }
  // Each verdict comes 120 frames after its food's arrival and matches the food.
  std::vector<std::pair<long, std::string>> verdicts;
  for (auto& [f, name] : plays_starting(r, "en_g9_"))
    if (name.find("tasty") != std::string::npos || name == "en_g9_spoild") verdicts.push_back({f, name});
  ASSERT_EQ(verdicts.size(), 5u);
  long at = -1;
  for (size_t k = 0; k < 5; ++k) {
    long arrived = -1;
    for (auto& e : r.events)
      if (e.value("params", "") == gives[2 * k]) arrived = e["frame"];
    EXPECT_EQ(verdicts[k].first, arrived + 120);
    EXPECT_NE(verdicts[k].second.find(verdict_of(ids[k])), std::string::npos)
        << ids[k] << " " << verdicts[k].second;
    EXPECT_GT(arrived, at);
    at = arrived;
  }
  EXPECT_TRUE(r.stops_of("hamster_bg").empty()) << "taps stop the voice, not the music";
}

// A hamster whose skeleton cannot be read still eats: every animation it asks for ends on the next
// frame, so the table comes back each time.
TEST_F(Feeding, ABrokenSkeletonNeverStopsTheGame) {
  // The save area is read before the art tree: a damaged copy there stands in for the shipped file.
  save_file("asets/hamster_eating/hamster_eating.json", "{\"bones\": [");
  std::vector<json> s;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) s.push_back(wait_line(30, "foods_ready"));
    s.push_back(tap(0, food_x(k), kFoodY));
  }
  auto r = play(s, 60);
  EXPECT_EQ(r.params_of("feed_hamster_tap").size(), 6u);
  EXPECT_TRUE(r.logged("animation:"));
}

// A food is deaf in its first second on the table.
TEST_F(Feeding, AFoodRidingInIsDeaf) {
  auto route = enter_game("humster_eat");
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.script = route.script;
  // The table starts 5 frames into the scene at 10 px a frame: food 0 is at 536 25 frames later.
  in.script.push_back(tap(route.entered + 30, 536, kFoodY));
  in.frames = route.entered + 80;
  auto r = run(in);
  EXPECT_TRUE(named(r).empty());
  EXPECT_TRUE(r.params_of("feed_hamster_tap").empty());
}

// Back while a food flies: the phone, with every sound of the kitchen stopped.
TEST_F(Feeding, BackWhileAFoodFliesGoesHome) {
  auto r = play({tap(0, food_x(2), kFoodY), tap(8, 62, 952)}, 40);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.scene_names().back(), "main");
  EXPECT_FALSE(r.stops_of("hamster_bg").empty());
}

}  // namespace
