// Keys, the word step and the mode wheel's ring, in the game's own process.
#include <gtest/gtest.h>

#include "phone/btn.h"
#include "phone/btn_mode.h"
#include "phone/sound_modes.h"
#include "tests/support/game_test.h"
#include "tests/support/live_game.h"

using Keypad = LiveGameTest;

// Two taps of one word key while its word plays give one word; another key cuts it and speaks its own.
TEST_F(Keypad, WordStepSpeaksOnceAndIsCutByAnotherKey) {
  struct Case {
    int mode;
    const char* one;
    const char* two;
  } cases[] = {
      {2, "en_one", "en_two"}, {3, "en_gc_blue", "en_gc_brown"}, {4, "en_shapes_circle", "en_shapes_oval"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TearDown();
    SetUp();
    actions.clear();
    boot_phone(c.mode);
    auto one = key_point(1), two = key_point(2);
    tap(10, one.x, one.y);
    tap(16, one.x, one.y);
    tap(22, two.x, two.y);
    run_before(40);
    EXPECT_EQ(plays_of(c.one), std::vector<long>{10});
    EXPECT_EQ(stops_of(c.one), std::vector<long>{22});
    EXPECT_EQ(plays_of(c.two), std::vector<long>{22});
  }
}

TEST_F(Keypad, KeysLoadTheArtOfTheirModeAndShakeAfterAPress) {
  boot_phone(4);
  frames(2);
  btn* key1 = key_with_digit(1);
  ASSERT_NE(key1, nullptr);
  EXPECT_EQ(key1->image_xscale, 1);
  auto p = key_point(1);
  tap(frame() + 1, p.x, p.y);
  frames(2);
  EXPECT_GT(key1->ang, 0);
  frames(12);
  EXPECT_EQ(key1->ang, 0);
  EXPECT_EQ(key1->image_angle, 0);
}

TEST(ModeRing, SevenTurnsComeBackAndTheCurrentModeSitsOnTop) {
  EXPECT_EQ(ring_after_turns(7), ring_after_turns(0));
  EXPECT_EQ(ring_after_turns(0), icon_places());
  for (int mode = 0; mode < kModesCount; ++mode) {
    auto ring = ring_after_turns((mode + 1) % 7);
    size_t top = static_cast<size_t>((5 - mode + 7) % 7);  // the icon frame that shows this mode
    EXPECT_EQ(ring[top], icon_places()[6]) << mode;
  }
  // A finished turn lands every icon on the next one's place.
  EXPECT_EQ(ring_between(ring_after_turns(2), 1), ring_after_turns(3));
  auto half = ring_between(icon_places(), 0.5);
  EXPECT_DOUBLE_EQ(half[6].x, (icon_places()[6].x + icon_places()[0].x) / 2);
}

TEST(SoundTable, KeysTypeTheirDigitAndSoundTheirRow) {
  EXPECT_EQ(key_digit(0), 1);
  EXPECT_EQ(key_digit(8), 9);
  EXPECT_EQ(key_digit(9), 0);
  EXPECT_EQ(current_number(9), "en_zero");
  EXPECT_EQ(current_colors(4), "en_gc_orange");
  EXPECT_EQ(current_shape(6), "en_shapes_heart");
  EXPECT_EQ(current_diff_snd(8), "snd_alarm");
  EXPECT_EQ(current_diff_snd(10), "");
  EXPECT_EQ(key_art_name(5, 3), "spr_btn_diff_sounds_3");
  EXPECT_EQ(key_art_name(7, 3), "");
  EXPECT_EQ(mode_session_name(6), "qurtet");
  EXPECT_EQ(mode_report_name(0), "notes");
  for (int m : {0, 1, 3}) EXPECT_EQ(key_base_scale(m), 0.5);
  for (int m : {2, 4, 5, 6}) EXPECT_EQ(key_base_scale(m), 1);
}

// The resting right panel only shows its grab tab beside the right column: every key there sounds, from
// the first frames of a run. While a finger drags the panel out, no key answers.
TEST_F(Keypad, TheRestingRightPanelLetsEveryKeySoundAndADraggedOneNone) {
  struct Case {
    bool pulled;
    int digit;
    bool sounds;
  } cases[] = {{false, 3, true}, {false, 6, true}, {false, 9, true}, {false, 2, true},
               {true, 3, false}, {true, 2, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.pulled ? "pulled" : "at rest") + ": key " + std::to_string(c.digit));
    TearDown();
    SetUp();
    actions.clear();
    sounds.clear();
    boot_phone(1);
    if (c.pulled) {  // a second finger holds the panel out
      down(1, 1, 570, 500);
      for (long f = 2; f <= 5; ++f) move(f, 1, 570 - 56 * (f - 1), 500);
    }
    auto p = key_point(c.digit);
    tap(8, p.x, p.y);
    run_before(13);
    EXPECT_EQ(plays_of("snd_" + std::to_string(c.digit)).size(), c.sounds ? 1u : 0u);
  }
}
