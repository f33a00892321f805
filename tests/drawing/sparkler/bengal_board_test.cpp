// The sparkler board: lines that burn like fuses and end in fireworks, taps that burst at once, the
// wash, the seven board colours and the idle prompt coming back.
#include <gtest/gtest.h>

#include "drawing/prompts/pull_prompt.h"
#include "drawing/sparkler/draw_bengal_ctrl.h"
#include "drawing/sparkler/draw_bengal_renderer.h"
#include "tests/drawing/board_game.h"

namespace {

std::string effect(const std::string& name) {
  return "game_sounds/draw_neon/" + name + ".ogg";
}

constexpr double kCloudX = 288, kStarX = 528, kTopY = 140;

class BengalBoard : public BoardGame {
 protected:
  void start() {
    s = enter("draw_bengal");
    r = first<draw_bengal_renderer>();
    ctrl = first<draw_bengal_ctrl>();
    ASSERT_TRUE(r && ctrl);
  }
  std::vector<long> plays(const char* name) { return plays_of(effect(name)); }
  std::vector<long> stops(const char* name) { return stops_of(effect(name)); }
  // One straight move of `length` px to the right from (x, y): the press frame adds no point, the
  // move adds one every 3 px from 1 px on; the lift is two frames after the press.
  long line(long f, double x, double y, double length, int device = 0) {
    down(f, device, x, y);
    move(f + 1, device, x + length, y);
    up(f + 2, device);
    return f + 2;
  }

  // Runs until the prompt hand shows, at most up to frame `limit`: the frame it came in, or -1.
  long prompt_frame(long limit) {
    auto* hand = engine->world().find<pull_prompt>(ctrl->help_prompt);
    if (!hand) return -1;
    while (!hand->is_start && frame() <= limit) engine->run_frame();
    if (!hand->is_start) return -1;
    EXPECT_DOUBLE_EQ(hand->x, 288) << "the hand taps the middle of the board";
    EXPECT_DOUBLE_EQ(hand->y, 512);
    return frame() - 1;
  }

  long s = 0;
  draw_bengal_renderer* r = nullptr;
  draw_bengal_ctrl* ctrl = nullptr;
};

TEST_F(BengalBoard, FusesBurnSevenPointsAFrameAndBurstWhereTheyEnd) {
  start();
  struct Case {
    double length;
    size_t points;
    long burst_after;  // frames from the lift
  };
  long f = s + 10;
  for (const Case& c : {Case{298, 100, 14}, Case{15, 5, 0}, Case{21, 7, 0}, Case{24, 8, 1}}) {
    const size_t before = plays("snd_firework_explosion").size();
    const long lift = line(f, 100, 500, c.length);
    run_before(lift);
    ASSERT_EQ(r->cur_line.size(), c.points) << c.length;
    run_before(lift + 1);
    EXPECT_EQ(last_of(plays("snd_fuse")), lift);
    run_before(lift + 40);
    const auto bursts = plays("snd_firework_explosion");
    ASSERT_EQ(bursts.size(), before + 1) << c.length;
    EXPECT_EQ(last_of(bursts), lift + c.burst_after) << c.length;
    EXPECT_EQ(last_of(stops("snd_fuse")), lift + c.burst_after) << "the fuse falls silent as it bursts";
    f = lift + 40;
  }
}

TEST_F(BengalBoard, AHundredPointFuseShowsItsFireworkAtItsNinetyNinthPoint) {
  start();
  const long lift = line(s + 10, 100, 500, 298);
  run_before(lift + 14);
  ASSERT_EQ(r->lines_list.size(), 1u);
  EXPECT_EQ(r->lines_list[0].line.size(), 2u) << "14 frames of 7 points leave 2";
  EXPECT_TRUE(r->firework_list.empty());
  run_before(lift + 15);
  ASSERT_EQ(r->firework_list.size(), 1u);
  EXPECT_DOUBLE_EQ(r->firework_list[0].xpos, 100 + 1 + 3 * 98) << "the 99th point";
  EXPECT_TRUE(r->lines_list.empty());
  // 20 frames of animation (lift + 14 to lift + 33), then the frame that removes it.
  run_before(lift + 34);
  EXPECT_EQ(r->firework_list.size(), 1u);
  run_before(lift + 35);
  EXPECT_TRUE(r->firework_list.empty());
}

TEST_F(BengalBoard, ATapBurstsAtOnceWithoutAFuseOrASpray) {
  start();
  tap(s + 10, 300, 400);
  run_before(s + 20);
  EXPECT_EQ(plays("snd_firework_explosion"), std::vector<long>{s + 12});
  EXPECT_TRUE(plays("snd_fuse").empty());
  EXPECT_TRUE(plays("snd_spray_long").empty());
  EXPECT_TRUE(plays("nd_tutorial_3").empty()) << "a tap is no finished line";
}

TEST_F(BengalBoard, ASecondFingerJoinsTheLineWithAStraightSegment) {
  start();
  down(s + 10, 0, 100, 500);
  move(s + 11, 0, 158, 500);  // 20 points
  down(s + 13, 1, 398, 500);  // 80 more, joining the two fingers
  up(s + 15, 0);
  up(s + 16, 1);
  run_before(s + 40);
  EXPECT_EQ(plays("snd_firework_explosion"), std::vector<long>{s + 15 + 14});
}

TEST_F(BengalBoard, TheCloudWashesBurningFusesAwayAndTheIdlePromptComesBack) {
  start();
  const long lift = line(s + 10, 100, 500, 298);
  run_before(lift + 3);
  EXPECT_FALSE(ctrl->prompt_active);
  tap(lift + 3, kCloudX, kTopY);
  run_before(lift + 60);
  EXPECT_EQ(stops("snd_fuse"), std::vector<long>{lift + 3});
  EXPECT_TRUE(plays("snd_firework_explosion").empty()) << "a washed fuse never bursts";
  EXPECT_EQ(plays("snd_rain"), std::vector<long>{lift + 3});
  EXPECT_TRUE(ctrl->prompt_active) << "nothing is left to burst, so the prompt may show again";
  // The cloud is let go at lift + 5: the idle wait of 10 s runs from there.
  EXPECT_EQ(prompt_frame(lift + 1000), lift + 5 + 600);
}

TEST_F(BengalBoard, APressThatLeavesNoFireworkGivesThePromptBack) {
  start();
  // Slides off the board before a point is made.
  down(s + 10, 0, 300, 400);
  move(s + 11, 0, 300, 60);
  run_before(s + 11);
  EXPECT_FALSE(ctrl->prompt_active);
  run_before(s + 13);
  EXPECT_FALSE(r->drawing);
  EXPECT_TRUE(ctrl->prompt_active);
  up(s + 14, 0);
  run_before(s + 40);
  EXPECT_TRUE(plays("snd_firework_explosion").empty());
  // 10 s after the stroke ended at the board's edge, the hand is back.
  EXPECT_EQ(prompt_frame(s + 1000), s + 11 + 601);
}

TEST_F(BengalBoard, TheStarCyclesSevenBoardColours) {
  start();
  const std::vector<uint32_t> expected{rgb(31, 10, 5),  rgb(5, 31, 16),  rgb(45, 7, 18), rgb(43, 10, 57),
                                       rgb(24, 10, 57), rgb(10, 13, 57), rgb(0, 0, 0)};
  for (size_t i = 0; i < expected.size(); ++i) {
    tap(s + 10 + 10 * static_cast<long>(i), kStarX, kTopY);
    run_before(s + 15 + 10 * static_cast<long>(i));
    EXPECT_EQ(r->board_colour(), expected[i]) << "tap " << i + 1;
  }
  tap(s + 100, kStarX, kTopY);
  const auto px = shot_at(s + 150);
  const uint8_t* p = px.at(300, 500);
  EXPECT_EQ((eng::gfx::Color{p[0], p[1], p[2]}), eng::gfx::Color::from_int(rgb(31, 10, 5)));
}

TEST_F(BengalBoard, ChoosingASparklerColoursTheNextFuse) {
  start();
  const double x = 576.0 / 6 * 2.5;  // the third sparkler
  tap(s + 10, x, 909);
  tap(s + 20, x, 909);  // already chosen: no second click
  run_before(s + 30);
  EXPECT_EQ(ctrl->active_bengal_color, rgb(255, 0, 252));
  EXPECT_EQ(plays_of("snd_click").size(), 1u);
  line(s + 30, 100, 500, 298);
  run_before(s + 33);
  ASSERT_EQ(r->lines_list.size(), 1u);
  EXPECT_EQ(r->lines_list[0].color, rgb(255, 0, 252));
}

}  // namespace
