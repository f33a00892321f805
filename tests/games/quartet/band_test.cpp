// The animal band of mode 6 as a child plays it: keys switch layers, the 0 key builds the song up or
// silences it, the buttons change the song and set off fireworks, the hint hand waits its turn.
#include <gtest/gtest.h>

#include <fstream>

#include "core/game.h"
#include "core/global.h"
#include "engine/app/particle_art.h"
#include "engine/audio/audio.h"
#include "engine/io/log.h"
#include "tests/games/quartet/band_fixture.h"

namespace {

TEST_F(Band, KeysSwitchTheirLayerOnAndOffWithTheAnimalsAndTheZeroKey) {
  start_band();
  auto* b = band();
  const long first = press_key(1);
  // Ten tracks start together, in index order, in the frame of the press.
  std::vector<std::string> want{"quartet_0"};
  for (int k = 1; k <= 9; ++k) want.push_back("quartet_" + std::to_string(k) + "_0");
  EXPECT_EQ(plays_since(first), want);
  EXPECT_EQ(plays_of("quartet_0").front(), first);
  EXPECT_EQ(layers_on(), std::vector<int>{1});
  EXPECT_TRUE(key(1)->is_quartet_btn_active);
  EXPECT_EQ(animal_track(0, 0), "raccoon_hbt_1");
  EXPECT_EQ(animal_track(0, 2), "raccoon_left_hand_1");
  EXPECT_EQ(animal_track(0, 1), "raccoon_leg_idle");
  EXPECT_TRUE(b->any_growth_play());

  // A second layer joins the running music; nothing restarts.
  const long second = press_key(5);
  EXPECT_TRUE(plays_since(second).empty());
  EXPECT_EQ(layers_on(), (std::vector<int>{1, 5}));
  EXPECT_EQ(animal_track(3, 2), "frog_left_hand_5");

  // Switching off returns the parts to rest; the last one off leaves the music running muted.
  press_key(1);
  EXPECT_EQ(animal_track(0, 0), "raccoon_hbt_idle");
  press_key(5);
  EXPECT_TRUE(layers_on().empty());
  EXPECT_FALSE(key(5)->is_quartet_btn_active);
  EXPECT_TRUE(game::audio().group_is_playing(b->snc_group));
  // The next press finds silence and starts the song again from the top.
  const long again = press_key(3);
  EXPECT_EQ(plays_since(again), want);
  EXPECT_EQ(layers_on(), std::vector<int>{3});
}

TEST_F(Band, TheFrogKeepsItsViolinWhileLayerSixPlays) {
  start_band();
  press_key(6);
  EXPECT_EQ(animal_track(3, 1), "frog_head_6");
  press_key(5);
  EXPECT_EQ(animal_track(3, 1), "frog_head_6") << "the head stays on the violin";
  EXPECT_EQ(animal_track(3, 2), "frog_left_hand_5");
  press_key(9);
  press_key(5);
  EXPECT_EQ(animal_track(3, 1), "frog_head_6");
  press_key(6);
  EXPECT_EQ(animal_track(3, 1), "frog_head_idle");
  EXPECT_EQ(animal_track(3, 0), "frog_body_idle") << "switching 6 off rests head and body while 9 plays";
  EXPECT_EQ(layers_on(), std::vector<int>{9});
}

TEST_F(Band, TheZeroKeyBuildsTheSongUpInBothOrdersAndSilencesIt) {
  start_band();
  for (const std::vector<int>& order :
       {std::vector<int>{5, 3, 2, 4, 1, 9, 6, 7, 8}, std::vector<int>{2, 4, 5, 8, 1, 3, 6, 7, 9}}) {
    const long start = press_key(0);
    std::vector<int> seen;
    std::vector<long> when;
    while (seen.size() < 9 && frame() < start + 2400) {
      for (int k : layers_on())
        if (std::find(seen.begin(), seen.end(), k) == seen.end()) {
          seen.push_back(k);
          when.push_back(frame() - 1);  // the frame that just ran
        }
      frames(1);
    }
    EXPECT_EQ(seen, order);
    ASSERT_EQ(when.size(), 9u);
    EXPECT_EQ(when[0], start);
    for (size_t i = 1; i < when.size(); ++i) EXPECT_EQ(when[i] - when[i - 1], 242) << "step " << i;
    frames(300);
    EXPECT_FALSE(band()->is_sequnce_on);
    // The 0 key with the band playing silences it.
    press_key(0);
    EXPECT_TRUE(layers_on().empty());
  }
}

TEST_F(Band, AnyKeyStopsTheBuildUpAndSwitchingTheBandOffStopsItToo) {
  start_band();
  press_key(0);
  run_before(frame() + 250);
  EXPECT_EQ(layers_on(), (std::vector<int>{3, 5}));
  press_key(7);
  EXPECT_FALSE(band()->is_sequnce_on);
  run_before(frame() + 600);
  EXPECT_EQ(layers_on(), (std::vector<int>{3, 5, 7})) << "the layers already on stay on";
  // A menu or the grown-up check switches the band off: no layer comes back afterwards.
  press_key(0);
  press_key(0);
  EXPECT_TRUE(band()->is_sequnce_on);
  band()->disabled_quartet();
  EXPECT_FALSE(band()->is_sequnce_on);
  run_before(frame() + 500);  // two build-up steps' time, before the idle call of the quiet phone
  ASSERT_TRUE(band());
  EXPECT_TRUE(layers_on().empty());
}

TEST_F(Band, TheGroupStaysInStepForMinutesAndWrapsAtOneLength) {
  start_band();
  const long start = press_key(1);
  auto& audio = game::audio();
  const double loop = audio.length(band()->arr_stream[0]);
  ASSERT_GT(loop, 20.0);
  for (int minute = 0; minute < 3; ++minute) {
    for (int k : {2, 4, 7, 2}) {
      run_before(frame() + 900);
      press_key(k);
    }
    const double played = (frame() - start) / 60.0 + 1.0 / 60;
    const double expected = std::fmod(played, loop);
    EXPECT_NEAR(audio.group_position(band()->snc_group), expected, 2.0 / 60) << "minute " << minute;
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(audio.length(band()->arr_stream[static_cast<size_t>(i)]), loop, 1e-9) << i;
  }
}

TEST_F(Band, ASongChangeClosesTheCurtainAndIgnoresPressesMeanwhile) {
  start_band();
  press_key(2);
  auto* change = first<quartet_change_song>();
  for (int song = 1; song <= 3; ++song) {
    const long at = press(change->x, change->y);
    EXPECT_TRUE(band()->curtain_exists());
    EXPECT_TRUE(layers_on().empty()) << "the band falls silent as the curtain closes";
    // Keys and both buttons are deaf while the curtain moves.
    press_key(4);
    press(first<quartet_firework_btn>()->x, first<quartet_firework_btn>()->y);
    EXPECT_TRUE(layers_on().empty());
    EXPECT_FALSE(first<quartet_firework_btn>()->active);
    ASSERT_TRUE(wait_for([this] { return band() && !band()->curtain_exists(); }, 400));
    EXPECT_NEAR(frame() - at, 60 + 30 + 60, 6) << "closing, closed, opening";
    EXPECT_EQ(global.mode_index, song % 3);
    change = first<quartet_change_song>();
    const long p = press_key(4);
    EXPECT_EQ(plays_since(p)[4], "quartet_4_" + std::to_string(song % 3));
    EXPECT_EQ(key(8)->spr_instrument, band()->key8_instrument());
  }
  EXPECT_EQ(global.mode_index, 0);
  EXPECT_EQ(plays_of("game_sounds/quartet_vfx/qt_welcome.ogg").size(), 1u) << "the welcome is not said again";
}

TEST_F(Band, ManySongChangesNeverRunOutOfGroupSlots) {
  start_band();
  std::vector<std::string> lines;
  eng::set_log_sink([&](std::string_view l) { lines.emplace_back(l); });
  for (int i = 0; i < 12; ++i) {
    press_key(1 + i % 9);
    press(first<quartet_change_song>()->x, first<quartet_change_song>()->y);
    ASSERT_TRUE(wait_for([this] { return band() && !band()->curtain_exists(); }, 400));
  }
  press_key(1);
  EXPECT_TRUE(game::audio().group_is_playing(band()->snc_group));
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("busy"), std::string::npos) << l;
    EXPECT_EQ(l.find("sound_not_add"), std::string::npos) << l;
  }
  eng::set_log_sink(nullptr);
}

TEST_F(Band, FireworksLightTheSkyOnceAndTheButtonWaitsForTheEnd) {
  start_band();
  auto* button = first<quartet_firework_btn>();
  const long at = press(button->x, button->y);
  EXPECT_TRUE(button->active);
  EXPECT_TRUE(band()->is_dark_bg);
  EXPECT_EQ(plays_of("game_sounds/quartet_vfx/snd_quartet_confetti.ogg").size(), 1u);
  EXPECT_EQ(plays_of("game_sounds/quartet_vfx/snd_quartet_fireworks.ogg").size(), 1u);
  run_before(frame() + 40);
  EXPECT_GT(
      eng::find_particles(engine->world(), engine->world().by_kind("particle_system").at(0)->id())->count(),
      300)
      << "confetti streams";
  press(button->x, button->y);
  EXPECT_EQ(plays_of("game_sounds/quartet_vfx/snd_quartet_fireworks.ogg").size(), 1u)
      << "a press during the show";
  ASSERT_TRUE(wait_for([&] { return !button->active; }, 400));
  EXPECT_NEAR(frame() - at, 180, 3) << "three acts of a second";
  EXPECT_TRUE(band()->is_dark_bg) << "dark until three seconds after the glitter began";
  ASSERT_TRUE(wait_for([this] { return !band()->is_dark_bg; }, 400));
  EXPECT_NEAR(frame() - at, 120 + 180, 3);
  // The 0 key stops both effects' sounds.
  press(button->x, button->y);
  press_key(1);
  const long zero = press_key(0);
  EXPECT_GE(stops_of("game_sounds/quartet_vfx/snd_quartet_confetti.ogg").back(), zero);
  EXPECT_GE(stops_of("game_sounds/quartet_vfx/snd_quartet_fireworks.ogg").back(), zero);
}

TEST_F(Band, TheHintHandComesEveryFiveSecondsOfQuietAndWaitsDuringTheBuildUp) {
  start_band();
  const long rest = frame();
  ASSERT_TRUE(wait_for([this] { return first<quartet_help>() != nullptr; }, 600));
  const long first_hint = frame();
  EXPECT_LE(first_hint - rest, 302);
  auto* hand = first<quartet_help>();
  // It points at a key or a button of the band.
  bool on_target = false;
  engine->world().each<mtObj>([&](mtObj& t) {
    if (std::abs(t.x - hand->x) < 1 && std::abs(t.y - hand->y) < 1) on_target = true;
  });
  EXPECT_TRUE(on_target);
  // A press removes it and starts the count again.
  const long p = press_key(2);
  EXPECT_FALSE(engine->world().exists<quartet_help>());
  ASSERT_TRUE(wait_for([this] { return first<quartet_help>() != nullptr; }, 600));
  EXPECT_EQ(frame() - p, 302);
  // While the build-up runs the count stands still.
  press_key(2);
  press_key(0);
  run_before(frame() + 900);
  EXPECT_FALSE(engine->world().exists<quartet_help>());
}

TEST_F(Band, IdleCallsWaitWhileALayerPlays) {
  start_band();
  press_key(1);
  run_before(frame() + 3000);
  EXPECT_EQ(scene(), "main") << "no call while the band plays";
  const long quiet = press_key(1);
  ASSERT_TRUE(wait_for([this] { return scene() != "main"; }, 2600));
  EXPECT_NEAR(frame() - quiet, 601, 3) << "the idle call comes as after any press";
}

}  // namespace
