// The pointing hint hand, as the band and the drawing games show it.
#include <gtest/gtest.h>

#include "core/art.h"
#include "core/skeleton_play.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "games/quartet/quartet_help.h"
#include "tests/support/live_game.h"

namespace {

// Counts the ends it hears, to see what an unplayable animation reports.
struct end_listener : eng::Entity {
  // Each entry pairs the frame in which the end was heard with its track, so the test can check
  // timing, track and number of ends together.
  std::vector<std::pair<long, int>> ends;
  void on_animation_end(int track) override { ends.emplace_back(world().frame(), track); }
};

using QuartetHelp = LiveGameTest;

TEST_F(QuartetHelp, TapsOnceWhereItIsShownAndGoes) {
  boot_phone(0);
  frames(2);
  auto& world = engine->world();
  auto& hand = show_quartet_help(world, 100, 600);
  // The id is kept because the first hand is gone after the replacement; looking it up in the
  // world avoids touching the old reference.
  const auto id = hand.id();
  EXPECT_EQ(eng::animation(hand), "action_0");
  EXPECT_DOUBLE_EQ(hand.depth, kQuartetHelpDepth);
  const int length = eng::animation_frames(hand, "action_0");
  EXPECT_GE(length, 60);
  EXPECT_LE(length, 90);
  // A second hand replaces the first.
  auto& second = show_quartet_help(world, 300, 700);
  frames(1);
  EXPECT_EQ(world.find(id), nullptr);
  EXPECT_EQ(world.count<quartet_help>(), 1);
  // The limit of 200 frames lies well past the longest length accepted above, 90, so a hand that
  // stays fails the test instead of hanging it.
  const auto start = frame();
  while (world.exists<quartet_help>() && frame() < start + 200) frames(1);
  EXPECT_FALSE(world.exists<quartet_help>());
  EXPECT_NEAR(frame() - start, length, 2) << "gone at the end of its one tap";
  (void)second;
}

TEST_F(QuartetHelp, AnAnimationThatCannotPlayEndsInTheNextFrame) {
  boot_phone(0);
  frames(2);
  auto& world = engine->world();
  auto& skeleton = world.create<end_listener>(100, 100, 0);
  skeleton.image = load_sprite("spr_quartet_help", "asets/quartet/quartet_help.json");
  auto& picture = world.create<end_listener>(100, 100, 0);
  picture.image = builtin_sprite("spr_close_");
  picture.image_speed = 0;  // a still picture: no wrap of its own frames
  const long now = frame();
  EXPECT_FALSE(play_animation(skeleton, "no_such_animation", false, 2));
  EXPECT_FALSE(play_animation(picture, "action_0", false));
  // The refusal is known at once from the return value, but the end is not reported inside the
  // call. It is heard only while frames run, stamped now + 1.
  EXPECT_TRUE(skeleton.ends.empty());
  frames(2);
  ASSERT_EQ(skeleton.ends.size(), 1u);
  EXPECT_EQ(skeleton.ends[0], (std::pair<long, int>{now + 1, 2}));
  ASSERT_EQ(picture.ends.size(), 1u);
  // No track was passed for the picture, so only the frame of its end is compared.
  EXPECT_EQ(picture.ends[0].first, now + 1);
  frames(5);
  EXPECT_EQ(skeleton.ends.size(), 1u) << "one end, not one per frame";
}

}  // namespace
