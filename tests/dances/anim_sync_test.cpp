#include "dances/anim_sync.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/platform.h"

namespace {

// Runs the synchronisation for `frames` frames with the music at `p` seconds; the last frame it set.
std::optional<double> run(MusicSync& s, int frames, double p, double offset = 0) {
  std::optional<double> last;
  for (int i = 0; i < frames; ++i)
    if (auto f = s.sync_step([&] { return p; }, offset)) last = f;
  return last;
}

struct AnimSync : ::testing::Test {
  void TearDown() override { game::set_platform(game::Platform::desktop); }
};

// Music and animation are bound to the shorter of the two; the frame follows the music position.
TEST_F(AnimSync, TheShorterOfMusicAndAnimationBindsTheMapping) {
  struct Case {
    double sound_len, max_frames, want_len, want_frames, p, want_frame;
  } cases[] = {
      {30, 1000, 1000.0 / 60, 1000, 12, 720},  // the animation is shorter
      {10, 1000, 10, 600, 5, 300},             // the music is shorter
  };
  for (const auto& c : cases) {
    MusicSync s;
    s.sound_len = c.sound_len;
    s.max_frames = c.max_frames;
    s.sync_anim_with_sound_len();
    EXPECT_NEAR(s.sound_len, c.want_len, 1e-9);
    EXPECT_NEAR(s.max_frames, c.want_frames, 1e-9);
    s.is_start_sync = true;
    auto f = run(s, 15, c.p);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, c.want_frame, 1e-6);
  }
}

// Corrections come on every 15th frame only; silence changes nothing; running out ends it for good; a
// missing animation never divides by zero; a negative offset never asks for a frame before the first.
TEST_F(AnimSync, CorrectionsComeEveryFifteenFramesAndStopForGood) {
  MusicSync s;
  s.sound_len = 20;
  s.max_frames = 1200;
  s.is_start_sync = true;
  EXPECT_FALSE(run(s, 14, 5));
  EXPECT_TRUE(run(s, 1, 5));
  EXPECT_FALSE(run(s, 15, 0));
  EXPECT_TRUE(s.is_start_sync);
  EXPECT_NEAR(*run(s, 15, 1, -180), 0, 1e-9);
  EXPECT_FALSE(run(s, 15, 21));
  EXPECT_FALSE(s.is_start_sync);
  EXPECT_FALSE(run(s, 15, 5));

  MusicSync none;
  none.sound_len = 20;
  none.sync_anim_with_sound_len();  // no animation: both bounds become 0
  none.is_start_sync = true;
  auto f = run(none, 30, 5);
  EXPECT_FALSE(f);
}

TEST_F(AnimSync, OnIosNoFrameIsEverSet) {
  game::set_platform(game::Platform::ios);
  MusicSync s;
  s.sound_len = 20;
  s.max_frames = 1200;
  s.is_start_sync = true;
  EXPECT_FALSE(run(s, 60, 5));
  EXPECT_FALSE(s.is_start_sync);
}

}  // namespace
