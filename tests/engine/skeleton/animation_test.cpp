#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/skeleton/animation_state.h"
#include "tests/engine/skeleton/support.h"

using namespace eng::skeleton;
using skeleton_test::fixture_skeleton;

namespace {

// The pose of one animation at a time, reached through frame setting.
struct Posed {
  std::shared_ptr<SkeletonData> data;
  Skeleton sk;
  AnimationState state;
  explicit Posed(std::shared_ptr<SkeletonData> d) : data(d), sk(d), state(d) {}
  void show(const std::string& anim, double time) {
    ASSERT_TRUE(state.set_animation(0, anim, false));
    state.set_frame(0, time * kAnimationFps);
    state.apply(sk);
  }
  const BonePose& bone(const std::string& name) { return sk.bone_poses()[data->find_bone(name)]; }
  const Rgba& color(const std::string& slot) { return sk.slot_poses()[data->find_slot(slot)].color; }
};

}  // namespace

// Both curve encodings (normalised in 3.8, absolute in 4.x) describe the same ease here; the
// expected values come from the cubic worked by hand (x(u) = u, so y(u) = 3(1-u)u^2 + u^3).
TEST(SkeletonAnimation, CurvesLinearBezierAndStepped) {
  struct Case {
    const char* file;
    const char* bone;
    char field;  // r rotation, x, y, s scale x
    double time;
    float expected;
  } cases[] = {
      {"hero.json", "root", 'r', 0.5, 15.625f},
      {"hero.json", "root", 'r', 1.0, 50.0f},
      {"hero.json", "root", 'r', 1.5, 84.375f},
      {"hero.json", "root", 'r', 3.0, 100.0f},
      {"hero38.json", "root", 'r', 0.5, 15.625f},
      {"hero38.json", "root", 'r', 1.0, 50.0f},
      {"hero38.json", "root", 'r', 1.5, 84.375f},
      {"hero.json", "b1", 'x', 0.25, 10 + 2.5f},
      {"hero.json", "b1", 'y', 0.25, 3.125f},
      {"hero.json", "b2", 's', 0.99, 1.0f},
      {"hero.json", "b2", 's', 1.0, 3.0f},
      {"hero38.json", "b1", 'x', 0.99, 10.0f},
      {"hero38.json", "b1", 'y', 1.0, 20.0f},
      // Older exports turn the short way: 170 to -170 passes through 180, not 0.
      {"hero38.json", "b2", 'r', 0.5, 90 + 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.bone + " " + c.field + " at " + std::to_string(c.time));
    Posed p(fixture_skeleton(c.file, c.file == std::string("hero.json") ? "hero.atlas" : "hero38.atlas"));
    ASSERT_TRUE(p.data);
    p.show("ease", c.time);
    const BonePose& b = p.bone(c.bone);
    float got = c.field == 'r' ? b.rotation : c.field == 'x' ? b.x : c.field == 'y' ? b.y : b.scale_x;
    EXPECT_NEAR(got, c.expected, 0.02f);
  }
}

TEST(SkeletonAnimation, SlotColourAttachmentAndDrawOrderKeys) {
  for (const char* file : {"hero.json", "hero38.json"}) {
    SCOPED_TRACE(file);
    Posed p(fixture_skeleton(file, "hero.atlas"));
    ASSERT_TRUE(p.data);
    p.show("ease", 0.5);
    EXPECT_NEAR(p.color("head_slot").r, 0.5f, 1e-4);
    EXPECT_NEAR(p.color("head_slot").a, 0.5f, 1e-4);
  }
  Posed p(fixture_skeleton("hero.json"));
  p.show("ease", 0.5);
  // An alpha key leaves the slot's colour and sets only its opacity.
  EXPECT_NEAR(p.color("glow").g, 1.0f, 1e-6);
  EXPECT_NEAR(p.color("glow").a, 0.5f, 1e-4);

  const int head = p.data->find_slot("head_slot");
  p.show("swap", 0.1);
  EXPECT_EQ(p.sk.draw_order(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_GE(p.sk.slot_attachment(head), 0);
  p.show("swap", 0.3);
  EXPECT_EQ(p.sk.draw_order(), (std::vector<int>{1, 2, 0, 3, 4}));
  p.show("swap", 0.6);
  EXPECT_EQ(p.sk.draw_order(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(p.sk.slot_attachment(head), -1);
  p.show("swap", 0.8);
  EXPECT_GE(p.sk.slot_attachment(head), 0);
}

// Over the mix a property keyed by both animations goes from one to the other, one keyed only by
// the old one returns to the setup pose, and one keyed only by the new one comes from it.
TEST(SkeletonAnimation, CrossfadeWeightsOverTheMixTime) {
  auto data = fixture_skeleton("timing.json");
  ASSERT_TRUE(data);
  Skeleton sk(data);
  AnimationState state(data);
  ASSERT_TRUE(state.set_mix("a", "b", 0.5f));
  EXPECT_FALSE(state.set_mix("a", "zzz", 0.5f));
  ASSERT_TRUE(state.set_animation(0, "a", true));
  state.apply(sk);
  ASSERT_TRUE(state.set_animation(0, "b", true));
  const int root = data->find_bone("root"), arm = data->find_bone("arm");
  struct Step {
    float dt, x, rotation, scale_x, arm_x;
  } steps[] = {
      {0, 100, 90, 1, 5},
      {0.125f, 125, 67.5f, 1.25f, 3.75f},
      {0.125f, 150, 45, 1.5f, 2.5f},
      {0.25f, 200, 0, 2, 0},
  };
  for (const Step& s : steps) {
    state.update(s.dt);
    state.apply(sk);
    SCOPED_TRACE(s.x);
    EXPECT_NEAR(sk.bone_poses()[root].x, s.x, 1e-3);
    EXPECT_NEAR(sk.bone_poses()[root].rotation, s.rotation, 1e-3);
    EXPECT_NEAR(sk.bone_poses()[root].scale_x, s.scale_x, 1e-3);
    EXPECT_NEAR(sk.bone_poses()[arm].x, s.arm_x, 1e-3);
  }
  EXPECT_EQ(state.current(0)->mixing_from, nullptr);

  // A zero mix, the default here, switches at once.
  ASSERT_TRUE(state.set_animation(0, "a", true));
  state.apply(sk);
  EXPECT_NEAR(sk.bone_poses()[root].x, 100, 1e-3);
  EXPECT_FALSE(state.set_animation(0, "nothing", true));
  EXPECT_EQ(state.current_animation(0), "a");

  // An empty animation fades the track out to the setup pose.
  state.set_empty_animation(0, 0.5f);
  state.update(0.25f);
  state.apply(sk);
  EXPECT_NEAR(sk.bone_poses()[root].x, 50, 1e-3);
}

TEST(SkeletonAnimation, HigherTracksBlendByTheirAlpha) {
  auto data = fixture_skeleton("timing.json");
  Skeleton sk(data);
  AnimationState state(data);
  state.set_animation(0, "a", true);
  state.set_animation(1, "b", true);
  state.set_track_alpha(1, 0.5f);
  state.apply(sk);
  const BonePose& root = sk.bone_poses()[data->find_bone("root")];
  EXPECT_NEAR(root.x, 150, 1e-3);        // both keyed: halfway
  EXPECT_NEAR(root.rotation, 90, 1e-3);  // only the lower track keys it
  EXPECT_NEAR(root.scale_x, 1.5f, 1e-3);
  state.set_track_alpha(1, 1);
  state.apply(sk);
  EXPECT_NEAR(root.x, 200, 1e-3);
  EXPECT_NEAR(root.rotation, 90, 1e-3);
}

namespace {

struct Recorder {
  std::vector<std::string> log;
  void attach(AnimationState& s) {
    s.on_complete = [this](int track, const std::string& anim) {
      log.push_back("end:" + std::to_string(track) + ":" + anim);
    };
    s.on_event = [this](int, const Event& e) { log.push_back(e.data->name); };
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Lines = std::vector<std::string>;

}  // namespace

// A 0.25 s loop with keys at 0, 0.1 and 0.25, stepped 0.1 s at a time: each key and each loop end
// is reported exactly once, in time order, across every boundary.
TEST(SkeletonAnimation, LoopEndsAndEventsFireOncePerLoop) {
  auto data = fixture_skeleton("timing.json");
  AnimationState state(data);
  Recorder rec;
  rec.attach(state);
  ASSERT_TRUE(state.set_animation(0, "loop", true));
  const Lines expected[] = {
      {"start", "mid"}, {}, {"finish", "end:0:loop", "start"}, {"mid"}, {"finish", "end:0:loop", "start"},
      {"mid"},          {}, {"finish", "end:0:loop", "start"}, {"mid"}, {"finish", "end:0:loop", "start"},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    state.update(0.1f);
    EXPECT_EQ(rec.take(), expected[i]) << "update " << i + 1;
  }

  // One long step crosses two loop ends and reports both.
  state.set_animation(0, "loop", true);
  state.update(0.6f);
  EXPECT_EQ(rec.take(), (Lines{"start", "mid", "finish", "end:0:loop", "start", "mid", "finish", "end:0:loop",
                               "start", "mid"}));
}

TEST(SkeletonAnimation, OneShotEndsOnceOnItsLastFrame) {
  auto data = fixture_skeleton("timing.json");
  AnimationState state(data);
  Recorder rec;
  rec.attach(state);
  ASSERT_TRUE(state.set_animation(2, "half", false));
  for (int frame = 1; frame <= 29; ++frame) state.update(1 / 60.0f);
  EXPECT_TRUE(rec.take().empty());
  state.update(1 / 60.0f);
  EXPECT_EQ(rec.take(), (Lines{"end:2:half"}));
  EXPECT_NEAR(state.frame(2), 30, 1e-3);
  for (int frame = 0; frame < 60; ++frame) state.update(1 / 60.0f);
  EXPECT_TRUE(rec.take().empty());
  EXPECT_NEAR(state.frame(2), 30, 1e-3);  // a finished one-shot holds its last frame
}

// A callback may set the next animation; it shows from the next apply and reports from the next update.
TEST(SkeletonAnimation, CallbacksMayChangeTheAnimation) {
  auto data = fixture_skeleton("timing.json");
  Skeleton sk(data);
  AnimationState state(data);
  Recorder rec;
  state.on_complete = [&](int, const std::string& anim) {
    rec.log.push_back("end:" + anim);
    state.set_animation(0, "point", false);
  };
  state.on_event = [&](int, const Event& e) { rec.log.push_back(e.data->name); };
  state.set_animation(0, "half", false);
  state.update(0.5f);
  EXPECT_EQ(rec.take(), (Lines{"end:half"}));
  EXPECT_EQ(state.current_animation(0), "point");
  state.update(1 / 60.0f);
  EXPECT_EQ(rec.take(), (Lines{"start", "end:point"}));
}

TEST(SkeletonAnimation, QueuedAnimationsStartAfterTheirPredecessor) {
  auto data = fixture_skeleton("timing.json");
  AnimationState state(data);
  state.set_animation(0, "loop", true);
  ASSERT_TRUE(state.add_animation(0, "half", false, 0));
  state.update(0.2f);
  EXPECT_EQ(state.current_animation(0), "loop");
  state.update(0.1f);  // the loop ends at 0.25; 0.05 s carries into the next one
  EXPECT_EQ(state.current_animation(0), "half");
  EXPECT_NEAR(state.frame(0), 3, 1e-3);

  state.set_animation(0, "half", false);
  ASSERT_TRUE(state.add_animation(0, "loop", true, 0.1f));
  state.update(0.05f);
  EXPECT_EQ(state.current_animation(0), "half");
  state.update(0.06f);
  EXPECT_EQ(state.current_animation(0), "loop");
  EXPECT_FALSE(state.add_animation(0, "nothing", true));
  // On an empty track a queued animation starts at once.
  ASSERT_TRUE(state.add_animation(3, "half", false, 1));
  EXPECT_EQ(state.current_animation(3), "half");
}

TEST(SkeletonAnimation, FramesSpeedAndRestart) {
  auto data = fixture_skeleton("timing.json");
  Skeleton sk(data);
  AnimationState state(data);
  struct Count {
    const char* anim;
    int frames;
  } counts[] = {{"half", 30}, {"loop", 15}, {"long", 60}, {"point", 1}, {"nothing", 0}};
  for (const Count& c : counts) EXPECT_EQ(state.frame_count(c.anim), c.frames) << c.anim;

  Recorder rec;
  rec.attach(state);
  state.set_animation(0, "loop", true);
  state.update(0.01f);
  EXPECT_EQ(rec.take(), (Lines{"start"}));
  state.set_frame(0, 7.5);  // jumps over the key at 0.1 s without reporting it
  state.apply(sk);
  EXPECT_NEAR(sk.bone_poses()[data->find_bone("arm")].rotation, 45, 1e-3);
  EXPECT_NEAR(state.frame(0), 7.5, 1e-6);
  state.set_frame(0, 12);
  state.update(0.01f);
  EXPECT_TRUE(rec.take().empty());
  state.update(0.05f);
  EXPECT_EQ(rec.take(), (Lines{"finish", "end:0:loop", "start"}));

  state.set_time_scale(0);
  double frozen = state.frame(0);
  state.update(1);
  EXPECT_EQ(state.frame(0), frozen);
  state.set_time_scale(2);
  state.update(0.02f);
  EXPECT_NEAR(state.frame(0), frozen + 2.4, 1e-3);
  rec.take();

  state.set_time_scale(1);
  state.restart();
  EXPECT_EQ(state.frame(0), 0);
  state.update(0.01f);
  EXPECT_EQ(rec.take(), (Lines{"start"}));
}

TEST(SkeletonAnimation, EventValuesComeFromKeyOrDefaults) {
  auto data = fixture_skeleton("timing.json");
  AnimationState state(data);
  std::vector<Event> seen;
  state.on_event = [&](int, const Event& e) { seen.push_back(e); };
  state.set_animation(0, "loop", false);
  state.update(0.15f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].data->name, "mid");
  EXPECT_EQ(seen[1].int_value, 7);
  EXPECT_FLOAT_EQ(seen[1].float_value, 0.5f);
  EXPECT_FLOAT_EQ(seen[1].time, 0.1f);
}
