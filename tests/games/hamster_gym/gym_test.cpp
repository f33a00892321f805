// Hamster gym played as a child would: the pieces on the rack, the exercises and the racks that follow.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/games/play_route.h"

namespace {
using nlohmann::json;

const std::vector<std::string> kPieces{
    "skipping_rope",    "barbell", "crossfit_box", "hoop", "press_roller", "roller", "weight",  "dumbbells",
    "gymnastic_ribbon", "jumpers", "karemat",      "ball", "kick_scooter", "skate",  "fitball", "expander"};
double piece_x(int slot) {
  return 196 + 140.0 * slot;
}
constexpr double kPieceY = 864;  // the middle of a piece about 100 px tall
const std::string kAct = "game_sounds/hamster_gym/snd_ham_gym_act_";
const std::string kLater = "[main]\nham_gym_first_enter=0\n";

class Gym : public GameTest {
 protected:
  GameRecord play(std::vector<json> then, long frames) {
    auto in = play_input("hamster_gym", "gym_pieces_ready", std::move(then), frames);
    return run(in);
  }
  // The pieces named, by id, as (frame, id).
  static std::vector<std::pair<long, int>> named(const GameRecord& r) {
    std::vector<std::pair<long, int>> out;
    for (auto& [f, name] : plays_starting(r, "en_tablet_sport_hamster_"))
      for (int id = 0; id < 16; ++id)
        if (name == "en_tablet_sport_hamster_" + kPieces[static_cast<size_t>(id)]) out.push_back({f, id});
    return out;
  }
  static std::vector<std::pair<long, int>> exercises(const GameRecord& r) {
    std::vector<std::pair<long, int>> out;
    for (auto& [f, name] : plays_starting(r, kAct)) out.push_back({f, std::stoi(name.substr(kAct.size()))});
    return out;
  }
};

// The first visit ever: no piece can be had before the welcome's length and one more second; both
// first-visit flags are then written.
TEST_F(Gym, OnTheFirstVisitThePiecesWaitForTheTaskPrompt) {
  auto route = enter_game("hamster_gym");
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.script = route.script;
  for (int k = 0; k < 40; ++k) in.script.push_back(tap(route.entered + 60 + 10 * k, piece_x(1), kPieceY));
  in.frames = route.entered + 480;
  auto r = run(in);
  auto got = named(r);
  ASSERT_FALSE(got.empty());
  const long voice = sound_frames_of("en_tablet_sport_hamster_enter");
  EXPECT_GE(got[0].first, route.entered + voice + 60);
  EXPECT_NE(save_text("new_flag.ini").find("ham_gym_first_enter=\"0\""), std::string::npos);
  EXPECT_NE(save_text("flag_new.ini").find("first_enter=\"0\""), std::string::npos);
}

// Later visits: a press midway between two pieces gives one; its exercise sounds when it reaches the
// hamster, with the id of its name; six racks in a row offer fifteen different pieces before the bag
// refills; the idle variants go 0, 1, 2, 0; a press during an exercise does nothing.
TEST_F(Gym, RacksOfferEveryPieceOnceAndAPressGivesOne) {
  save_file("new_flag.ini", kLater);
  std::vector<json> s;
  for (int k = 0; k < 6; ++k) {
    if (k > 0) s.push_back(wait_line(30, "gym_pieces_ready"));
    if (k == 0) {
      s.push_back(tap(0, (piece_x(0) + piece_x(1)) / 2, kPieceY));  // midway: the lower slot's
    } else {
      s.push_back(tap(0, piece_x(k % 3), kPieceY));
    }
    s.push_back(tap(60, piece_x((k + 1) % 3), kPieceY));  // during the exercise
  }
  auto r = play(s, 10);
  ASSERT_EQ(r.rc, 0);
  auto got = named(r);
  auto ex = exercises(r);
  ASSERT_EQ(got.size(), 6u);
  ASSERT_GE(ex.size(), 5u);
  for (size_t k = 0; k < ex.size(); ++k) EXPECT_EQ(ex[k].second, got[k].second);
  // Slot 0 flies 315.7 px at 9 px a frame: 36 steps, the first in the frame of the press.
  EXPECT_EQ(ex[0].first - got[0].first, 35);
  // The first five racks come from one bag: their pieces never repeat.
  std::set<int> from_one_bag;
  for (size_t k = 0; k < 5; ++k) from_one_bag.insert(got[k].second);
  EXPECT_EQ(from_one_bag.size(), 5u);
  EXPECT_EQ(r.params_of("rm_hamster_gym").size(), 6u);
  EXPECT_EQ(r.params_of("rm_hamster_gym").back(), R"({"progress":"6"})");
  std::vector<std::string> idles;
  for (auto& [f, name] : plays_starting(r, "game_sounds/hamster_gym/snd_ham_gym_idle_"))
    idles.push_back(name);
  ASSERT_GE(idles.size(), 5u);
  for (size_t k = 1; k < 5; ++k)
    EXPECT_NE(idles[k].find("idle_" + std::to_string((k - 1) % 3)), std::string::npos)
        << k << " " << idles[k];
}

}  // namespace
