// The live-colouring scene played in the test's process: painting, completion, the animation, clear,
// the palette's voices, the picture cycle and what is kept in the save area.
#include <algorithm>
#include <set>

#include "audio/sound_manager.h"
#include "core/game.h"
#include "core/protected_map.h"
#include "core/settings.h"
#include "core/touch.h"
#include "drawing/colouring/help_hand.h"
#include "engine/app/skeleton_art.h"
#include "engine/audio/audio.h"
#include "tests/drawing/colouring/colouring_run.h"

namespace {

// An entry of p.colors holding this value is a region nobody has painted. The palette's own white
// is 0xEDEDED, a different number, so painting with it still counts.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Each test gets the same ten-square picture and a running main scene. Tests call enter()
// themselves, so they can note frame numbers or change files before the colouring scene opens.
class Colouring : public ColouringRun {
 protected:
  void SetUp() override {
    ColouringRun::SetUp();
    // The squares are written under all three picture names before the scene is entered, so
    // expected positions and counts hold whichever picture the cycle deals.
    plant_picture(ten_squares());
    boot_game();
  }
  // Counts over the whole array, not just the ten squares, so a stray write to an unexpected
  // region number shows up as a wrong total.
  int coloured(const ::scene& p) const {
    return static_cast<int>(
        std::count_if(p.colors.begin(), p.colors.end(), [](auto c) { return c != kWhite; }));
  }
  // Eight of the ten coloured, then the play button once it takes taps: the picture moves.
  void play_after_eight(::scene& p) {
    paint(1, 8);
    // Eight of ten passes the 70 % mark, but the button fades in and ignores taps until it is
    // touchable. The ASSERTs here leave only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(run_until([&] { return play_button()->touchable(); }, 40));
    tap(play_button()->x, play_button()->y);
    ASSERT_TRUE(run_until([&] { return p.live; }, 20));
  }
  // Paints squares first..last of ten_squares() and runs until each has been seen.
  void paint(int first, int last) {
    for (int i = first; i <= last; ++i) {
      // Regions are numbered from 1 and the vector from 0. One square costs five frames: tap()
      // runs three (press, hold, lift) and two more follow, so paint(1, 7) takes 35 frames.
      const Square s = ten_squares()[static_cast<size_t>(i - 1)];
      tap(s.cx, s.cy);
      frames(2);
    }
  }
};

TEST_F(Colouring, ATapColoursTheRegionUnderItWithThePaletteColourAndFillsFromTheFinger) {
  ::scene& p = enter();
  EXPECT_EQ(p.scene_col_cnt, 10);
  EXPECT_EQ(p.colors_count[3], 60u * 60u) << "a 60 x 60 square";
  const auto* pal = engine->world().first<palette>();
  ASSERT_TRUE(pal);
  EXPECT_GE(global.currentColor, 1);
  EXPECT_LE(global.currentColor, 6);
  // The expected colour is derived from currentColor rather than fixed, because the test accepts
  // any starting swatch from 1 to 6.
  EXPECT_EQ(pal->color, draw_color(static_cast<int>(global.currentColor)))
      << "painting is ready before any swatch";

  // The third square has i = 2, so its centre is x = 130 + 80 * 2 = 290 in the first row, y = 330.
  tap(290, 330);  // square 3
  EXPECT_EQ(p.colors[3], pal->color);
  EXPECT_EQ(coloured(p), 1);
  EXPECT_TRUE(p.fade);
  EXPECT_EQ(p.fade_idx, 3);
  EXPECT_EQ(p.scene_hit_cnt, 1);
  // The circle grows 1.4 times a drawn frame from 8 and is gone on the 15th.
  EXPECT_TRUE(run_until([&] { return !p.fade; }, 30));
  // 255 means no region is fading. It cannot be mistaken for a real one, as region_of_pixel()
  // refuses a red value of 255.
  EXPECT_EQ(p.fade_idx, 255);
  // The default of -1 tells a key that was never written from one written as 0.
  EXPECT_EQ(game::ini::read_real("new_game", "coloring", "start_draw_" + p.picture, -1), 1);
  EXPECT_EQ(game::ini::read_real("new_game", "coloring", "flag_new_" + p.picture, -1), 0);

  // Recolouring an already coloured region does not count twice, and fades from its old colour.
  tap_swatch(p.colors[3] == draw_color(1) ? 2 : 1);
  // Taken before the tap, which overwrites p.colors[3]; the fade is expected to start from this
  // value.
  const auto before = p.colors[3];
  tap(290, 330);
  EXPECT_NE(p.colors[3], before);
  EXPECT_EQ(p.scene_hit_cnt, 1);
  const RgbReal old = norm_rgb_col(before);
  EXPECT_FLOAT_EQ(p.fade_col[0], float(old.r));
}

TEST_F(Colouring, ATapOnNoRegionChangesNoColourButStillCountsAsDrawing) {
  ::scene& p = enter();
  // The lower row of squares is centred on y = 440 and 60 high, so it ends at 470, and this point
  // lies 130 below it.
  tap(290, 600);  // inside the frame, between the squares
  EXPECT_EQ(coloured(p), 0);
  EXPECT_FALSE(p.fade);
  EXPECT_TRUE(p.changed);
  EXPECT_EQ(game::ini::read_real("new_game", "coloring", "start_draw_" + p.picture, -1), 1);
  // A press on the frame's own border (outside the inner box) paints nothing and is not a drawing tap.
  game::ini::write_real("new_game", "coloring", "start_draw_" + p.picture, 0);
  // The flag was set by the first tap, so it is put back to 0 beforehand; otherwise a border press
  // that wrote nothing would be indistinguishable from one that wrote 1.
  tap(20, 470);
  EXPECT_EQ(game::ini::read_real("new_game", "coloring", "start_draw_" + p.picture, -1), 0);
}

TEST_F(Colouring, PlayButtonFadesInOnlyAfterMoreThanSeventyPercentAndIsTappableTwentyFramesLater) {
  ::scene& p = enter();
  // Seven of ten is exactly 70 %, the last count at which the button must stay hidden. The next
  // square makes 80 %.
  paint(1, 7);
  frames(3);
  EXPECT_EQ(play_button()->image_alpha, 0) << "7 of 10 is not more than 70 %";
  // frame() is the frame about to run, and tap() puts its press there, so reading it just before
  // paint() gives the press frame.
  const long crossed = frame();  // the press of the 8th region
  paint(8, 8);
  EXPECT_GT(play_button()->image_alpha, 0);
  EXPECT_TRUE(run_until([&] { return play_button()->touchable(); }, 40));
  // The press frame itself makes the first step, so frames crossed to crossed + 19 are 20 steps of
  // 0.05, reaching full alpha.
  EXPECT_EQ(frame() - crossed, 20) << "0.05 a frame from the press on";
  EXPECT_FALSE(p.live);
}

TEST_F(Colouring, CompletionBlocksTouchFor150FramesThenTheAnimationStartsWithItsSound) {
  ::scene& p = enter();
  paint(1, 9);
  const long last_tap = frame(), completed = last_tap;  // the press frame
  tap(ten_squares()[9].cx, ten_squares()[9].cy);
  EXPECT_EQ(p.scene_hit_cnt, 10);
  EXPECT_GE(sound_frame("play", "game_sounds/live_coloring/snd_prestart.ogg", last_tap), completed);
  bool all_off = true;
  // Walks all touch entities and keeps one flag, so a single one left enabled turns the result
  // false.
  engine->world().each<mtObj>([&](mtObj& e) { all_off = all_off && !e.mt_enable; });
  EXPECT_TRUE(all_off) << "every touch entity is off, the palette and the back button included";
  EXPECT_TRUE(saved_exists("saves/" + p.picture + ".map")) << "completion saves at once";

  // Taps meanwhile do nothing.
  tap_swatch(3);
  frames(5);
  // Searched from frame 0: no swatch was tapped earlier in this test, so the blue voice must be
  // absent from the whole record.
  EXPECT_EQ(sound_frame("play", "game_sounds/live_coloring/g4_blue.ogg"), -1);

  ASSERT_TRUE(run_until([&] { return p.live; }, 200));
  // frame() has already moved on to the next frame, so the frame in which live became true is
  // frame() - 1.
  EXPECT_EQ(frame() - 1 - completed, 150);
  EXPECT_EQ(eng::animation(p), "action");
  EXPECT_EQ(p.image_speed, 1);
  EXPECT_TRUE(play_button()->shows_stop);
  const std::string action = "game_sounds/live_coloring/anim_snds/snd_" + p.picture + "_action.ogg";
  EXPECT_EQ(sound_frame("play", action), completed + 150);
  // The search starts one frame after the completing press, to skip the fanfare already found
  // there.
  EXPECT_EQ(sound_frame("play", "game_sounds/live_coloring/snd_prestart.ogg", completed + 1), completed + 150)
      << "the fanfare again at the first start of this visit";
  bool all_on = true;
  engine->world().each<mtObj>([&](mtObj& e) { all_on = all_on && e.mt_enable; });
  EXPECT_TRUE(all_on);

  // The loop's end replays the sound from its start, in step with the animation.
  const int loop = eng::animation_frames(p, "action");
  EXPECT_EQ(loop, 240);
  // Starting at completed + 151 passes over the first play at completed + 150, so only a replay
  // can satisfy the wait.
  ASSERT_TRUE(run_until([&] { return sound_frame("play", action, completed + 151) >= 0; }, loop + 5));
  // The animation takes its first step in the frame it starts, so its loop ends 239 frames later.
  EXPECT_EQ(sound_frame("play", action, completed + 151), completed + 150 + loop - 1);
}

TEST_F(Colouring, CompletingWhileAnimatingBlocksTouchAndLeavesTheAnimationRunning) {
  ::scene& p = enter();
  // Eight squares are enough to start the picture by hand, leaving the last two to complete it
  // while it moves.
  ASSERT_NO_FATAL_FAILURE(play_after_eight(p));
  paint(9, 9);
  const long before = frame();
  tap(ten_squares()[9].cx, ten_squares()[9].cy);
  // Only frames from the completing tap on are searched, because starting the picture earlier in
  // the visit may have left a fanfare in the record.
  EXPECT_EQ(sound_frame("play", "game_sounds/live_coloring/snd_prestart.ogg", before), -1)
      << "no fanfare when the picture already moves";
  EXPECT_FALSE(swatch(1)->mt_enable);
  // With the three frames of the tap this is 163 frames after the press, past the 150-frame block,
  // so touch must be back.
  frames(160);
  EXPECT_TRUE(swatch(1)->mt_enable);
  EXPECT_TRUE(p.live);
  EXPECT_EQ(p.image_speed, 1);
}

TEST_F(Colouring, StopFreezesThePictureAndPlayResumesTheSoundWhereTheAnimationIs) {
  ::scene& p = enter();
  ASSERT_NO_FATAL_FAILURE(play_after_eight(p));
  frames(90);
  tap(play_button()->x, play_button()->y);
  ASSERT_TRUE(run_until([&] { return !p.live; }, 20));
  EXPECT_EQ(p.image_speed, 0);
  EXPECT_FALSE(play_button()->shows_stop);
  // Kept for two checks: that 30 frames later the animation has not moved, and that the sound
  // resumes at the matching time.
  const double stopped_at = eng::skeleton_frame(p);
  frames(30);
  EXPECT_DOUBLE_EQ(eng::skeleton_frame(p), stopped_at) << "frozen";
  tap(play_button()->x, play_button()->y);
  ASSERT_TRUE(run_until([&] { return p.live; }, 20));
  ASSERT_TRUE(p.snd_action_id);
  const double at = game::audio().position(p.snd_action_id);
  // Frames 0 to 239 span the 4 seconds of the animation, so stopping at frame 90 would give 4 * 90
  // / 239, about 1.51 s. The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(at, 4.0 * stopped_at / 239, 0.05);
}

TEST_F(Colouring, ClearDuringTheAnimationWipesEverythingAndStopsIt) {
  ::scene& p = enter();
  paint(1, 10);
  ASSERT_TRUE(run_until([&] { return p.live; }, 200));
  // The file is looked for only after this wait, so a snapshot still being written is not taken
  // for a missing one.
  p.wait_for_snapshots();
  EXPECT_TRUE(saved_exists("save_" + p.picture + ".png")) << "the completing tap's snapshot";
  auto* clear = engine->world().first<clear_coloring>();
  ASSERT_TRUE(clear->visible);
  tap(clear->x, clear->y);
  ASSERT_TRUE(run_until([&] { return coloured(p) == 0; }, 20));
  EXPECT_FALSE(p.live);
  EXPECT_EQ(p.image_speed, 0);
  EXPECT_EQ(eng::animation(p), "start");
  EXPECT_FALSE(play_button()->shows_stop);
  EXPECT_EQ(p.scene_hit_cnt, 0);
  EXPECT_FALSE(saved_exists("save_" + p.picture + ".png"));
  EXPECT_EQ(game::ini::read_real("new_game", "coloring", "start_draw_" + p.picture, -1), 0);
  // Clearing deletes the snapshot but leaves a readable map with no entries. A missing or damaged
  // map would fail the ASSERT instead of passing as empty.
  auto map = game::load_protected_map("saves/" + p.picture + ".map");
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->empty());
  const std::string action = "game_sounds/live_coloring/anim_snds/snd_" + p.picture + "_action.ogg";
  EXPECT_GE(sound_frame("stop", action), 0);
  frames(3);
  EXPECT_FALSE(clear->visible) << "nothing left to clear";
  EXPECT_EQ(play_button()->image_alpha, 0);
  // Its place is inert now: no click, no clear.
  ASSERT_GE(sound_frame("play", "snd_click"), 0) << "the clear that worked clicked";
  const long later = frame();
  tap(clear->x, clear->y);
  frames(8);
  EXPECT_EQ(sound_frame("play", "snd_click", later), -1);
  EXPECT_EQ(sound_frame("stop", "game_sounds/live_coloring/snd_prestart.ogg", later), -1);
}

TEST_F(Colouring, PaletteVoicesStopThePreviousNameAndDoNotRestartTheSameOne) {
  enter();
  const long start = frame();
  // enter() notes `entered` after the scene's first frame has run, so a sound from the scene's
  // start is recorded at entered - 1.
  EXPECT_GE(sound_frame("play", "game_sounds/live_coloring/g4_colorpicture.ogg", entered - 1), 0)
      << "the instruction at scene start";
  tap_swatch(1);
  EXPECT_EQ(global.currentColor, 1);
  EXPECT_GE(sound_frame("play", "game_sounds/live_coloring/g4_lightblue.ogg", start), 0);
  EXPECT_GE(sound_frame("stop", "game_sounds/live_coloring/g4_colorpicture.ogg", start), 0)
      << "choosing a colour silences the instruction";
  frames(2);
  const long second = frame();
  tap_swatch(2);
  EXPECT_EQ(global.currentColor, 2);
  EXPECT_GE(sound_frame("play", "game_sounds/live_coloring/g4_yellow.ogg", second), 0);
  EXPECT_GE(sound_frame("stop", "game_sounds/live_coloring/g4_lightblue.ogg", second), 0);
  frames(2);
  const long again = frame();
  tap_swatch(2);  // still speaking: not started again
  EXPECT_EQ(sound_frame("play", "game_sounds/live_coloring/g4_yellow.ogg", again), -1);
  EXPECT_EQ(sound_frame("stop", "game_sounds/live_coloring/g4_yellow.ogg", again), -1);
  // The voice has to end first, since the same swatch stays silent while it is still speaking. The
  // manager is asked by the short name, without folder or extension.
  ASSERT_TRUE(run_until([&] { return !global.sound_manager->_is_playing("g4_yellow"); }, 300));
  const long later = frame();
  tap_swatch(2);
  EXPECT_GE(sound_frame("play", "game_sounds/live_coloring/g4_yellow.ogg", later), 0)
      << "once its voice has ended the same swatch speaks again";
}

TEST_F(Colouring, PicturesCycleWithoutRepeatingAcrossVisits) {
  std::vector<std::string> seen;
  std::vector<size_t> left;
  for (int visit = 0; visit < 5; ++visit) {
    ::scene& p = enter();
    seen.push_back(p.picture);
    EXPECT_EQ(global.scene, p.picture);
    // Names left in the cycle after this visit's picture was taken out, compared with the expected
    // sequence at the end.
    left.push_back(global.imagesCurrent->len());
    engine->world().go_to("main");
    frames(2);
  }
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.begin() + 3).size(), 3u)
      << "the first cycle shows all three";
  EXPECT_NE(seen[3], seen[2]) << "a new cycle never starts with the picture just shown";
  std::set<std::string> all{"cat", "pony", "plane"};
  all.erase(seen[2]);
  all.erase(seen[3]);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(seen[4], *all.begin());
  // The second cycle leaves out the picture just shown. After cat, pony, plane it holds cat and
  // pony only, so taking one leaves 1, not 2, and the fifth visit has a single choice.
  EXPECT_EQ(left, (std::vector<size_t>{2, 1, 0, 1, 0}));
  for (const auto& name : seen) EXPECT_FALSE(saved_exists("saves/" + name + ".map")) << "no taps, no map";
}

TEST_F(Colouring, ColoursSurviveLeavingAndRestartingAndTheCacheIsLeftAlone) {
  ::scene& p = enter();
  const std::string name = p.picture;
  paint(1, 2);
  // Copied out because p belongs to the scene that is about to be left.
  const auto c1 = p.colors[1], c2 = p.colors[2];
  engine->world().go_to("main");  // the scene end saves
  frames(2);
  auto map = game::load_protected_map("saves/" + name + ".map");
  ASSERT_TRUE(map);
  // Map keys are region numbers as decimal text. Unpainted regions are stored too, as white, which
  // the check on region 5 shows.
  EXPECT_EQ((*map)["1"], c1);
  EXPECT_EQ((*map)["5"], kWhite);
  const std::string cache = read_save(name + "pix_cnt");
  EXPECT_EQ(cache.size(), 512u);

  // The same picture again, in a later cycle: the same colours; the cache is left as it was.
  for (int visit = 0; visit < 3; ++visit) {
    ::scene& again = enter();
    // The first two visits finish the cycle with the other two pictures, and the third may bring
    // this one back, so these checks apply only when it comes.
    if (again.picture == name) {
      EXPECT_EQ(again.colors[1], c1);
      EXPECT_EQ(again.colors[2], c2);
      // The count is restored along with the colours; starting from 0 would let painted regions be
      // counted again towards the 70 %.
      EXPECT_EQ(again.scene_hit_cnt, 2);
      frames(1);
      EXPECT_TRUE(engine->world().first<clear_coloring>()->visible);
    }
    engine->world().go_to("main");
    frames(2);
  }
  EXPECT_EQ(read_save(name + "pix_cnt"), cache);

  // A new start of the game over the same save area.
  game.reset();
  engine.reset();
  boot_game();
  bool met = false;
  // A fresh cycle shows all three pictures in three visits, so the painted one must turn up and
  // `met` must end true.
  for (int visit = 0; visit < 3 && !met; ++visit) {
    ::scene& later = enter();
    met = later.picture == name;
    if (met) {
      EXPECT_EQ(later.colors[1], c1);
    }
    engine->world().go_to("main");
    frames(2);
  }
  EXPECT_TRUE(met);
}

// Planted files: a valid cache that does not match the picture is believed; a short one is recounted.
class ColouringFiles : public ColouringRun {
 protected:
  // The game is not booted here: each test first plants its own caches or maps, then calls
  // boot_game().
  void SetUp() override {
    ColouringRun::SetUp();
    plant_picture(ten_squares());
  }
};

TEST_F(ColouringFiles, AValidCacheIsBelievedAndADamagedOneIsRecounted) {
  colouring::RegionCounts planted{};
  // The other entries stay 0, so region 2 reads 0 from the cache but 3600 from a count. That makes
  // it plain which source was used.
  planted[1] = 7;  // not what the picture holds: a cache is never refreshed
  auto bytes = colouring::encode_counts(planted);
  const std::string valid(bytes.begin(), bytes.end());
  // Only cat gets a valid cache. The text given to the other two is itself seven characters long,
  // which is the size the log line reports.
  for (std::string p : {"cat", "pony", "plane"}) save_file(p + "pix_cnt", p == "cat" ? valid : "7 bytes");
  boot_game();
  // Three visits are one whole cycle, so the cat branch runs once and the recount branch twice.
  for (int visit = 0; visit < 3; ++visit) {
    ::scene& p = enter();
    if (p.picture == "cat") {
      EXPECT_EQ(p.colors_count[1], 7u);
      EXPECT_EQ(p.colors_count[2], 0u);
    } else {
      EXPECT_EQ(p.colors_count[2], 3600u);
      EXPECT_EQ(read_save(p.picture + "pix_cnt").size(), 512u);
      EXPECT_TRUE(logged(p.picture + "pix_cnt holds 7 bytes, not 512"));
    }
    engine->world().go_to("main");
    frames(2);
  }
  EXPECT_EQ(read_save("catpix_cnt"), valid) << "byte for byte";
}

TEST_F(ColouringFiles, ADamagedMapStartsBlankWithALogLine) {
  for (std::string p : {"cat", "pony", "plane"}) save_file("saves/" + p + ".map", "garbage, not a map");
  boot_game();
  ::scene& p = enter();
  // An unreadable map must not stop the scene from opening or leave part of it coloured.
  EXPECT_TRUE(std::all_of(p.colors.begin(), p.colors.end(), [](auto c) { return c == kWhite; }));
  EXPECT_TRUE(logged("saves/" + p.picture + ".map cannot be read"));
  EXPECT_EQ(p.scene_hit_cnt, 0);
}

TEST_F(ColouringFiles, ASavedCompletePictureShowsThePlayButtonAtOnceAndDoesNotStart) {
  boot_game();
  nlohmann::json all = nlohmann::json::object();
  // All ten regions must differ from 0xFFFFFF for the hit count to reach 10; with kWhite here the
  // picture would load as unpainted.
  for (int n = 1; n <= 10; ++n) all[std::to_string(n)] = 0xEDEDED;  // the palette's white counts
  for (std::string p : {"cat", "pony", "plane"})
    ASSERT_TRUE(game::save_protected_map("saves/" + p + ".map", all));
  ::scene& p = enter();
  EXPECT_EQ(p.scene_hit_cnt, 10);
  ASSERT_TRUE(run_until([&] { return play_button()->touchable(); }, 25));
  // Longer than the 150 frames a completing tap waits before the animation, so a start wrongly set
  // off by loading would have shown by now.
  frames(200);
  EXPECT_FALSE(p.live);
  EXPECT_EQ(p.image_speed, 0);
}

TEST_F(Colouring, TheSmallRegionUnderAFingerWinsOverTheLargeOne) {
  // Region 2 is a 6 x 6 square lying in a 300 x 200 region 1; a tap beside it covers both.
  plant_picture({{1, 280, 460, 300, 200}, {2, 300, 460, 6, 6}});
  engine->world().go_to("main");
  frames(1);
  ::scene& p = enter();
  // Region 2 spans x 297 to 303, so the finger's centre at 292 is on region 1, five pixels outside
  // the small square. The small one wins by its share under the finger, not by lying at the
  // centre.
  tap(292, 460);
  EXPECT_NE(p.colors[2], kWhite);
  EXPECT_EQ(p.colors[1], kWhite);
  tap(200, 460);
  EXPECT_NE(p.colors[1], kWhite);
}

TEST_F(Colouring, ATapStillFindsItsRegionAfterTheCanvasesWereLost) {
  ::scene& p = enter();
  tap(130, 330);  // makes the block canvas
  frames(1);
  engine->display()->recreate_context();  // what the platform does to a paused app's GPU memory
  frames(1);
  // A different square from the first tap, so its colour can come only from a lookup made after
  // the context was lost.
  tap(450, 440);  // square 10
  EXPECT_NE(p.colors[10], kWhite);
}

TEST_F(Colouring, HintsPointAtTheLowestWhiteRegionThenAtPlayThenAtNext) {
  ::scene& p = enter();
  ASSERT_TRUE(run_until([&] { return engine->world().exists<help_hand1>(); }, 320));
  EXPECT_EQ(frame() - 1 - entered, 301) << "the first hand 5 seconds after the start";
  auto* hand = engine->world().first<help_hand1>();
  // Region 1 is the square at (130, 330), 60 wide: the hand is on it.
  EXPECT_NEAR(hand->xstart, 130, 31);
  EXPECT_NEAR(hand->ystart, 330, 31);
  // The first hand has to go before the next wait, which would otherwise return at once with the
  // old one.
  ASSERT_TRUE(run_until([&] { return !engine->world().exists<help_hand1>(); }, 130));
  paint(1, 8);
  ASSERT_TRUE(run_until([&] { return engine->world().exists<help_hand1>(); }, 500));
  // Fetched again, since the earlier pointer belonged to a hand that no longer exists.
  hand = engine->world().first<help_hand1>();
  EXPECT_NEAR(hand->xstart, play_button()->x, 1);
  EXPECT_EQ(hand->image_angle, -180);
  (void)p;
}

TEST_F(Colouring, EightSecondsAfterASwatchAHandPointsAtTheFirstWhiteRegionFromOne) {
  ::scene& p = enter();
  paint(1, 1);  // region 1 coloured: the hand goes to region 2
  ASSERT_TRUE(run_until([&] { return engine->world().exists<help_hand1>(); }, 500)) << "the periodic hand";
  ASSERT_TRUE(run_until([&] { return !engine->world().exists<help_hand1>(); }, 130));
  const long pressed = frame();
  tap_swatch(4);
  // The periodic hand comes back 420 frames on; the swatch's own hand joins it at 480, over it.
  frames(static_cast<int>(pressed + 480 - frame()));
  EXPECT_EQ(engine->world().count<help_hand1>(), 1);
  frames(1);
  ASSERT_EQ(engine->world().count<help_hand1>(), 2);
  help_hand1* newest = nullptr;
  // Each visit overwrites the pointer, leaving the last hand in the walk, which is taken as the
  // one created last.
  engine->world().each<help_hand1>([&](help_hand1& h) { newest = &h; });
  EXPECT_NEAR(newest->xstart, 210, 31) << "square 2, the first white region from 1";
  EXPECT_NEAR(newest->ystart, 330, 31);
  (void)p;
}

TEST_F(Colouring, ASnapshotIsWrittenFifteenFramesAfterATap) {
  ::scene& p = enter();
  const long pressed = frame();
  tap(130, 330);
  // save_col stays set while the snapshot is due, so its drop marks the frame in which the picture
  // was taken.
  ASSERT_TRUE(run_until([&] { return !p.save_col; }, 20));
  EXPECT_EQ(frame() - 1, pressed + 15);
  p.wait_for_snapshots();
  eng::gfx::Pixels shot;
  std::string error;
  ASSERT_TRUE(eng::gfx::load_png((root / "save" / ("save_" + p.picture + ".png")).string(), &shot, &error))
      << error;
  EXPECT_EQ(shot.width, 536);
  EXPECT_EQ(shot.height, 584);
  // The painted square (130, 330) lies at (130 - 22, 330 - 178) in the snapshot, in the palette colour.
  const auto want = norm_rgb_col(p.colors[1]);
  const uint8_t* px = shot.at(108, 152);
  // Colour channels run from 0 to 1 and are scaled to bytes here; a difference of 3 in 255 is
  // allowed.
  EXPECT_NEAR(px[0], want.r * 255, 3);
  EXPECT_NEAR(px[1], want.g * 255, 3);
  EXPECT_NEAR(px[2], want.b * 255, 3);
}

}  // namespace
