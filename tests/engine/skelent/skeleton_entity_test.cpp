#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/skeleton_art.h"
#include "tests/engine/skelent/support.h"

using skelent_test::SkelentTest;

namespace {

// Writes down the frame of every animation end and event it hears.
struct Dancer : eng::Entity {
  std::vector<std::pair<long, int>> ends;
  std::vector<std::pair<long, std::string>> events;
  void on_animation_end(int track) override { ends.emplace_back(world().frame(), track); }
  void on_animation_event(std::string_view name) override {
    events.emplace_back(world().frame(), std::string(name));
  }
};

std::vector<long> frames_of(const std::vector<std::pair<long, int>>& v) {
  std::vector<long> out;
  for (const auto& [f, track] : v) out.push_back(f);
  return out;
}

}  // namespace

// The frame loop advances by image_speed frames: a loop of 30 frames ends on its 30th frame, an event at
// frame 15 fires on the 15th, each once per loop; speed 0 freezes, speed 2 runs twice as fast.
TEST_F(SkelentTest, LoopingSkeletonEndsAndFiresOncePerLoopAtItsSpeed) {
  struct Case {
    double speed;
    std::vector<long> ends, beats;
    double index_after_40;
  };
  const Case cases[] = {
      {1, {29, 59, 89}, {14, 44, 74}, 10},
      {2, {14, 29, 44, 59, 74, 89}, {7, 22, 37, 52, 67, 82}, 20},
      {0, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("image_speed " + std::to_string(c.speed));
    make_engine();
    auto& d = engine->world().create<Dancer>(32, 24);
    d.image = dancer();
    ASSERT_TRUE(d.image);
    d.image_speed = c.speed;
    run(40);
    EXPECT_NEAR(d.image_index, c.index_after_40, 1e-3);
    EXPECT_NEAR(eng::skeleton_frame(d), c.index_after_40, 1e-3);
    run(50);
    EXPECT_EQ(frames_of(d.ends), c.ends);
    std::vector<long> beats;
    for (const auto& [f, name] : d.events) {
      EXPECT_EQ(name, "beat");
      beats.push_back(f);
    }
    EXPECT_EQ(beats, c.beats);
    EXPECT_EQ(eng::animation(d), "loop");
  }
}

// Writing image_index jumps track 0 there before the next advance, without the events in between;
// set_skeleton_frame reads back at once.
TEST_F(SkelentTest, WrittenFrameMovesTheAnimationWithoutFiringWhatItSkips) {
  make_engine();
  auto& d = engine->world().create<Dancer>(32, 24);
  d.image = dancer();
  run(5);
  d.image_index = 20;  // past the beat at 15
  run(1);
  EXPECT_NEAR(d.image_index, 21, 1e-3);
  run(8);
  EXPECT_TRUE(d.ends.empty());
  run(1);  // frame 30 of the loop
  EXPECT_EQ(d.ends.size(), 1u);
  EXPECT_TRUE(d.events.empty());

  eng::set_skeleton_frame(d, 3);
  EXPECT_DOUBLE_EQ(d.image_index, 3);
  EXPECT_DOUBLE_EQ(eng::skeleton_frame(d), 3);
  run(12);
  ASSERT_EQ(d.events.size(), 1u);  // frame 15 reached on the 12th frame after
  EXPECT_EQ(d.events[0].first, engine->world().frame() - 1);
}

// A one-shot ends once and then stays on its last frame; a queued animation follows it; names and
// frame counts read back.
TEST_F(SkelentTest, OneShotEndsOnceAndTheQueueFollows) {
  make_engine();
  auto& d = engine->world().create<Dancer>(32, 24);
  d.image = dancer();
  EXPECT_EQ(eng::animation_frames(d, "loop"), 30);
  EXPECT_EQ(eng::animation_frames(d, "once"), 10);
  EXPECT_EQ(eng::animation_frames(d, "nope"), 0);

  run(7);
  ASSERT_TRUE(eng::set_animation(d, "once", false));
  EXPECT_DOUBLE_EQ(d.image_index, 0);
  EXPECT_EQ(eng::animation(d), "once");
  EXPECT_FALSE(eng::set_animation(d, "nope", true));
  EXPECT_EQ(eng::animation(d), "once");
  run(30);
  ASSERT_EQ(frames_of(d.ends), std::vector<long>{16});
  EXPECT_NEAR(d.image_index, 10, 1e-3);

  ASSERT_TRUE(eng::set_animation(d, "once", false));
  ASSERT_TRUE(eng::add_animation(d, "loop", true));
  run(12);
  EXPECT_EQ(eng::animation(d), "loop");
  EXPECT_EQ(d.ends.size(), 2u);

  // A second track reports its own ends.
  ASSERT_TRUE(eng::set_animation(d, "once", false, 1));
  EXPECT_EQ(eng::animation(d, 1), "once");
  run(10);
  ASSERT_EQ(d.ends.size(), 3u);
  EXPECT_EQ(d.ends.back().second, 1);

  eng::restart_animation(d);
  EXPECT_DOUBLE_EQ(d.image_index, 0);
}

// Each entity showing the same skeleton plays on its own; a callback may destroy its entity.
TEST_F(SkelentTest, EntitiesSharingASkeletonPlayApart) {
  struct SelfRemoving : Dancer {
    void on_animation_end(int track) override {
      Dancer::on_animation_end(track);
      destroy();
    }
  };
  make_engine();
  const eng::Art art = dancer();
  auto& a = engine->world().create<Dancer>(10, 10);
  auto& b = engine->world().create<SelfRemoving>(30, 10);
  a.image = b.image = art;
  ASSERT_TRUE(eng::set_animation(b, "once", false));
  run(20);
  EXPECT_EQ(eng::animation(a), "loop");
  EXPECT_NEAR(a.image_index, 20, 1e-3);
  EXPECT_EQ(engine->world().count<SelfRemoving>(), 0);
  EXPECT_EQ(engine->skeletons().instance_count(), 1);
}

// Instances end with their entities at scene end; a persistent entity keeps its own. Freeing the art
// leaves entities that show it empty and quiet.
TEST_F(SkelentTest, SceneEndAndFreeReleaseInstances) {
  make_engine();
  const eng::Art art = dancer();
  auto& scene_one = engine->world().create<Dancer>(10, 10);
  auto& keeper = engine->world().create<Dancer>(30, 10);
  keeper.persistent = true;
  scene_one.image = keeper.image = art;
  run(2);
  EXPECT_EQ(engine->skeletons().instance_count(), 2);
  engine->world().go_to("other");
  run(1);
  EXPECT_EQ(engine->skeletons().instance_count(), 1);
  EXPECT_NEAR(keeper.image_index, 3, 1e-3);

  EXPECT_TRUE(engine->skeletons().exists(art));
  engine->skeletons().free(art);
  EXPECT_FALSE(engine->skeletons().exists(art));
  EXPECT_EQ(engine->skeletons().instance_count(), 0);
  run(40);
  EXPECT_EQ(eng::animation(keeper), "");
  EXPECT_TRUE(keeper.ends.empty());
  EXPECT_FALSE(eng::set_animation(keeper, "loop", true));
}

// A skeleton that cannot be loaded gives no art and one miss per attempt; paths from outside never
// leave the game's roots.
TEST_F(SkelentTest, MissingOrRefusedSkeletonGivesNoneAndAMiss) {
  make_engine();
  write("outside.json", skelent_test::kDancer);
  write("data/dance/broken.json", "{\"bones\": [");
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"ghost", "dance/nope.json"},
      {"climber", "../outside.json"},
      {"absolute", (dir / "outside.json").string()},
      {"broken", "dance/broken.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    misses.clear();
    EXPECT_FALSE(engine->skeletons().load(c.name, c.path));
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0]["kind"], "skeleton");
    EXPECT_EQ(misses[0]["name"], c.name);
  }
  // Without its atlas the skeleton still animates (the game waits on its ends) but is a miss.
  write("data/dance/bare.json", skelent_test::kDancer);
  misses.clear();
  auto& d = engine->world().create<Dancer>(0, 0);
  d.image = engine->skeletons().load("bare", "dance/bare.json");
  ASSERT_TRUE(d.image);
  EXPECT_EQ(misses.size(), 1u);
  run(30);
  EXPECT_EQ(d.ends.size(), 1u);
}

// Slots, skins, slot tints and bone positions as the game reads and sets them.
TEST_F(SkelentTest, SlotsSkinsTintsAndBones) {
  make_engine();
  auto& d = engine->world().create<Dancer>(32, 24);
  d.image = dancer();
  EXPECT_EQ(eng::slot_names(d), (std::vector<std::string>{"body", "hat"}));
  EXPECT_TRUE(eng::set_skin(d, "party"));
  EXPECT_FALSE(eng::set_skin(d, "nope"));

  EXPECT_EQ(eng::slot_tint(d, "body"), (eng::SlotTint{0xFFFFFF, 1}));
  EXPECT_TRUE(eng::set_slot_tint(d, "body", 0x3300FF, 0.5));
  auto tint = eng::slot_tint(d, "body");
  ASSERT_TRUE(tint);
  EXPECT_EQ(tint->color, 0x3300FFu);
  EXPECT_NEAR(tint->alpha, 0.5, 1e-6);
  EXPECT_FALSE(eng::set_slot_tint(d, "nope", 0, 1));
  EXPECT_FALSE(eng::slot_tint(d, "nope"));

  run(1);
  auto tip = eng::bone_position(d, "tip");
  ASSERT_TRUE(tip);
  EXPECT_NEAR(tip->x, 42, 1e-3);
  EXPECT_NEAR(tip->y, 24, 1e-3);
  d.image_xscale = -1;  // mirrored: the tip is on the left
  run(1);
  EXPECT_NEAR(eng::bone_position(d, "tip")->x, 22, 1e-3);
  EXPECT_FALSE(eng::bone_position(d, "nope"));

  EXPECT_TRUE(eng::hold_bone(d, "tip", 0, 5));
  run(1);
  EXPECT_NEAR(eng::bone_position(d, "tip")->x, 32, 1e-3);
  EXPECT_NEAR(eng::bone_position(d, "tip")->y, 19, 1e-3);  // 5 up the exported y-up world
  eng::release_bone(d, "tip");
  run(1);
  EXPECT_NEAR(eng::bone_position(d, "tip")->x, 22, 1e-3);

  // Verbs on an entity that shows no skeleton read as empty.
  auto& plain = engine->world().create<Dancer>(0, 0);
  EXPECT_FALSE(eng::set_animation(plain, "loop", true));
  EXPECT_EQ(eng::animation(plain), "");
  EXPECT_TRUE(eng::slot_names(plain).empty());
  EXPECT_FALSE(eng::bone_position(plain, "tip"));
}

// Touch needs the box of what a skeleton entity draws: it follows the entity's place and scale at once,
// without waiting for the next advance, and a skeleton without its art has no box.
TEST_F(SkelentTest, BoundsAreThePosedBoxWhereTheEntityStands) {
  make_engine();
  auto& d = engine->world().create<Dancer>(32, 24);
  d.image = dancer();
  run(1);
  auto box = eng::skeleton_bounds(d);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x, 22, 1e-3);
  EXPECT_NEAR(box->y, 14, 1e-3);
  EXPECT_NEAR(box->w, 20, 1e-3);
  EXPECT_NEAR(box->h, 20, 1e-3);
  d.x = 10;
  d.image_xscale = 2;
  d.image_yscale = 0.5;
  box = eng::skeleton_bounds(d);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x, -10, 1e-3);
  EXPECT_NEAR(box->w, 40, 1e-3);
  EXPECT_NEAR(box->y, 19, 1e-3);
  EXPECT_NEAR(box->h, 10, 1e-3);

  write("data/dance/bare.json", skelent_test::kDancer);  // no atlas beside it: nothing is drawn
  auto& bare = engine->world().create<Dancer>(32, 24);
  bare.image = engine->skeletons().load("bare", "dance/bare.json");
  run(1);
  EXPECT_FALSE(eng::skeleton_bounds(bare));
  auto& picture = engine->world().create<Dancer>(32, 24);
  EXPECT_FALSE(eng::skeleton_bounds(picture));
}
