// The neon board as a child plays it: strokes, the eraser, tools and figures, the wash, the board
// colours, the voices, a lost GL context, other display shapes and the way home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "core/back.h"
#include "core/global.h"
#include "drawing/neon/board_buttons.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/draw_neon_renderer.h"
#include "drawing/neon/pencils.h"
#include "drawing/neon/tool_buttons.h"
#include "drawing/prompts/pull_prompt.h"
#include "engine/app/engine.h"
#include "engine/gfx/display.h"
#include "games/quartet/quartet_help.h"
#include "tests/drawing/board_game.h"
#include "tests/drawing/pixels.h"

namespace {

constexpr const char* kDir = "game_sounds/draw_neon/";

std::string effect(const std::string& name) {
  return kDir + name + ".ogg";
}

// Where things stand on the 576 x 1024 display.
constexpr double kPencilY = 909, kToolY = 753;
double pencil_x(int i) {
  return 72.0 * i + 36;
}
constexpr double kFigureToolX = 41, kPencilToolX = 535, kStarX = 528, kCloudX = 288, kTopY = 140;

class NeonBoard : public BoardGame {
 protected:
  long start() {
    s = enter("draw_neon");
    r = first<draw_neon_renderer>();
    ctrl = first<draw_neon_ctrl>();
    EXPECT_TRUE(r && ctrl);
    return s;
  }
  bool voice_playing(const char* name) { return global.sound_manager->_is_playing(name); }
  // Runs until no voice of the board speaks; returns that frame.
  long quiet() {
    for (int i = 0; i < 1200; ++i) {
      bool any = false;
      for (const char* v :
           {"nd_tutorial_2", "nd_tutorial_3", "nd_tutorial_4", "inspiration_1", "inspiration_2"})
        any = any || voice_playing(v);
      if (!any) break;
      engine->run_frame();
    }
    return frame();
  }
  long played(const std::string& name, long from = 0) {
    for (long f : plays_of(effect(name)))
      if (f >= from) return f;
    return -1;
  }
  int swooshes() {
    int n = 0;
    for (int k = 1; k <= 5; ++k)
      n += static_cast<int>(plays_of(effect("snd_sticker_form_swoosh_" + std::to_string(k))).size());
    return n;
  }
  static bool near(const uint8_t* px, uint32_t colour, int tol = 2) {
    const auto c = eng::gfx::Color::from_int(colour);
    return std::abs(px[0] - c.r) <= tol && std::abs(px[1] - c.g) <= tol && std::abs(px[2] - c.b) <= tol;
  }

  long s = 0;
  draw_neon_renderer* r = nullptr;
  draw_neon_ctrl* ctrl = nullptr;
};

TEST_F(NeonBoard, AStrokeGlowsTheEraserShowsTheBoardAndTheStarAndCloudChangeIt) {
  start();
  const long f = quiet() + 5;
  drag(f, 100, 450, 476, 450, 4);  // red, straight across
  tap(f + 10, pencil_x(0), kPencilY);
  drag(f + 20, 288, 400, 288, 500, 4);  // the eraser across the line at x = 288
  auto px = shot_at(f + 30);
  const uint8_t* core = px.at(200, 450);
  EXPECT_GT(core[0], 240);
  EXPECT_GT(core[1], 140) << "the middle of a neon line is white-hot";
  const uint8_t* halo = px.at(200, 458);
  EXPECT_GT(halo[0], 80);
  EXPECT_LT(halo[1], halo[0] / 2) << "around it the line glows in its colour";
  EXPECT_TRUE(near(px.at(200, 490), 0)) << "away from the line the board is black";
  EXPECT_TRUE(near(px.at(288, 450), 0)) << "the eraser leaves a hole of the board's colour";

  // Stars and rain live up to 40 frames; the board is looked at once they are gone.
  tap(f + 40, kStarX, kTopY);
  px = shot_at(f + 85);
  EXPECT_EQ(r->canvas_bg_color_index, 1);
  EXPECT_TRUE(near(px.at(300, 600), rgb(5, 31, 16)));
  EXPECT_TRUE(near(px.at(288, 450), rgb(5, 31, 16))) << "the hole shows the new colour";
  EXPECT_GT(px.at(200, 450)[0], 240) << "the line stays";

  tap(f + 90, kCloudX, kTopY);
  px = shot_at(f + 135);
  EXPECT_EQ(plays_of(effect("snd_rain")), std::vector<long>{f + 90});
  EXPECT_TRUE(near(px.at(200, 450), rgb(5, 31, 16))) << "the rain washes the drawing away, the colour stays";

  for (int i = 0; i < 4; ++i) tap(f + 140 + 10 * i, kStarX, kTopY);
  run_before(f + 190);
  EXPECT_EQ(r->canvas_bg_color_index, 0) << "five colours, then black again";
}

TEST_F(NeonBoard, TheVoicesTeachTheCloudThenTheStarThenCheerAtMostEveryFiveSeconds) {
  start();
  EXPECT_EQ(plays_of(effect("nd_tutorial_2")), std::vector<long>{s});
  // A stroke while the first line still speaks is only a stroke.
  drag(s + 2, 100, 400, 200, 400, 3);
  run_before(s + 10);
  EXPECT_TRUE(plays_of(effect("nd_tutorial_3")).empty());

  long f = quiet();
  const long lift = drag(f, 100, 450, 200, 450, 3);
  run_before(lift + 1);
  EXPECT_EQ(plays_of(effect("nd_tutorial_3")), std::vector<long>{lift});
  auto* hand = first<quartet_help>();
  ASSERT_TRUE(hand) << "a hand points at the cloud";
  EXPECT_DOUBLE_EQ(hand->x, kCloudX);
  EXPECT_DOUBLE_EQ(hand->y, kTopY);
  // Five seconds after the latest press, with the board quiet, the star's turn.
  run_before(f + 300 + 1);
  EXPECT_EQ(plays_of(effect("nd_tutorial_4")), std::vector<long>{f + 300});
  hand = first<quartet_help>();
  ASSERT_TRUE(hand) << "and then at the star, from the other side";
  EXPECT_DOUBLE_EQ(hand->x, first<draw_neon_star_bt>()->x);
  EXPECT_LT(hand->image_xscale, 0);

  f = quiet();
  long a = drag(f, 100, 500, 200, 500, 3);
  long b = drag(f + 10, 100, 520, 200, 520, 3);  // too soon for another cheer
  run_before(b + 1);
  const auto first1 = plays_of(effect("inspiration_1")), first2 = plays_of(effect("inspiration_2"));
  ASSERT_EQ(first1.size() + first2.size(), 1u);
  EXPECT_EQ(first1.empty() ? first2.front() : first1.front(), a);

  f = std::max(quiet(), a + 300);
  tap(f, pencil_x(0), kPencilY);
  drag(f + 5, 100, 560, 200, 560, 3);  // eraser strokes are not cheered
  run_before(f + 12);
  EXPECT_EQ(plays_of(effect("inspiration_1")).size() + plays_of(effect("inspiration_2")).size(), 1u);
  tap(f + 20, pencil_x(4), kPencilY);
  a = drag(f + 30, 100, 580, 200, 580, 3);
  run_before(a + 1);
  // The other line this time.
  EXPECT_EQ(plays_of(effect(first1.empty() ? "inspiration_1" : "inspiration_2")), std::vector<long>{a});
}

// The idle hand first comes 5 s into the visit (its own first wait, not the board's 10 s) and taps the
// tool not in use. A stroke on the board does not send it away, and its line is cheered rather than
// taught over the hand; a finger held on a pencil hides it at once, and the next tap comes a full 10 s
// after that finger lifts.
TEST_F(NeonBoard, ThePromptHandWaitsFiveSecondsFirstAndOnlyAHeldPencilSendsItAway) {
  start();
  auto* hand = engine->world().find<pull_prompt>(ctrl->help_prompt);
  ASSERT_TRUE(hand);
  const double hidden_x = hand->x;
  run_before(s + 300);
  EXPECT_FALSE(hand->is_start);
  run_before(s + 301);
  ASSERT_TRUE(hand->is_start) << "the first prompt comes at 5 s";
  EXPECT_DOUBLE_EQ(hand->x, kFigureToolX) << "on the figure tool, the one not in use";
  EXPECT_DOUBLE_EQ(hand->y, kToolY);
  EXPECT_EQ(hand->image_xscale, 1);

  const long lift = drag(s + 302, 100, 450, 200, 450, 3);
  run_before(lift + 1);
  EXPECT_TRUE(hand->is_start) << "board touches leave the hand alone";
  EXPECT_DOUBLE_EQ(hand->x, kFigureToolX);
  EXPECT_TRUE(plays_of(effect("nd_tutorial_3")).empty()) << "no lesson over a showing hand";
  EXPECT_EQ(plays_of(effect("inspiration_1")).size() + plays_of(effect("inspiration_2")).size(), 1u);

  const long press = lift + 3, release = press + 30;
  down(press, 0, pencil_x(3), kPencilY);
  up(release, 0);
  run_before(press);
  ASSERT_TRUE(hand->is_start);
  run_before(press + 1);
  EXPECT_FALSE(hand->is_start) << "a held pencil hides the hand in the frame it is pressed";
  EXPECT_DOUBLE_EQ(hand->x, hidden_x);
  // The wait starts over with every frame the pencil is held, and runs once it is let go.
  run_before(release + 600);
  EXPECT_FALSE(hand->is_start);
  run_before(release + 601);
  EXPECT_TRUE(hand->is_start) << "10 s after the lift";
  EXPECT_DOUBLE_EQ(hand->x, kFigureToolX);
}

TEST_F(NeonBoard, WhatAStrokeGathersFromTheFinger) {
  start();
  long f = quiet();
  // A tap with a colour pencil is one dab.
  down(f, 0, 300, 400);
  run_before(f + 1);
  EXPECT_EQ(r->cur_line.size(), 1u);
  // Less than a pixel a frame adds nothing.
  move(f + 1, 0, 300.5, 400);
  move(f + 2, 0, 300.9, 400.3);
  run_before(f + 3);
  EXPECT_EQ(r->cur_line.size(), 1u);
  // Leaving the board ends the stroke there; coming back without lifting draws nothing more.
  move(f + 3, 0, 300, 150);
  run_before(f + 4);
  EXPECT_FALSE(r->drawing);
  EXPECT_EQ(last_of(stops_of(effect("snd_spray_long"))), f + 3);
  move(f + 4, 0, 300, 500);
  move(f + 5, 0, 350, 500);
  run_before(f + 6);
  EXPECT_TRUE(r->cur_line.empty());
  up(f + 6, 0);

  // A press on a tool button starts no stroke.
  f += 10;
  tap(f, kPencilToolX, kToolY);
  run_before(f);
  const int left = r->timer(0);
  run_before(f + 3);
  EXPECT_FALSE(r->drawing);
  EXPECT_EQ(r->timer(0), left - 3) << "the star's five seconds are not restarted";
  EXPECT_EQ(plays_of(effect("snd_spray_long")).size(), 1u);

  // The rainbow moves one hue a frame held, wherever the finger goes: one frame's points share one.
  tap(f + 5, pencil_x(1), kPencilY);
  down(f + 10, 0, 100, 400);
  move(f + 11, 0, 130, 400);
  move(f + 12, 0, 160, 400);
  run_before(f + 13);
  ASSERT_EQ(r->cur_line.size(), 1u + 10 + 10);
  EXPECT_EQ(r->cur_line[0].col, eng::gfx::color_from_hsv(100, 255, 255).to_int());
  for (size_t i = 1; i <= 10; ++i)
    EXPECT_EQ(r->cur_line[i].col, eng::gfx::color_from_hsv(101, 255, 255).to_int());
  for (size_t i = 11; i <= 20; ++i)
    EXPECT_EQ(r->cur_line[i].col, eng::gfx::color_from_hsv(102, 255, 255).to_int());
  up(f + 13, 0);
}

TEST_F(NeonBoard, OtherDisplayShapesKeepTheBoardInTheViewAndItsMarginsQuiet) {
  for (auto [w, h] : {std::pair{768, 1024}, {1080, 2340}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    actions.clear();
    enter("draw_neon", w, h);
    auto* rr = first<draw_neon_renderer>();
    ASSERT_TRUE(rr);
    const auto& l = rr->layout;
    EXPECT_DOUBLE_EQ(l.plate_up_x, global.view_delta_w + global.view_width / 2);
    EXPECT_NEAR(l.plate_down_y + l.down_h / 2, global.view_delta_h + global.view_height, 1e-9);
    EXPECT_GT(l.board_b, l.board_t + 300);
    EXPECT_EQ(rr->saved_sprite->height(), static_cast<int>(global.view_height));
    const double mid = (l.board_t + l.board_b) / 2;
    const long f = frame() + 2;
    if (global.view_delta_w < -10) {
      // A wide display shows margins beside the board: a press there draws nothing.
      drag(f, global.view_delta_w + 20, mid, global.view_delta_w + 30, mid + 40, 2);
      run_before(f + 2);
      EXPECT_TRUE(rr->cur_line.empty());
      EXPECT_FALSE(rr->drawing);
    }
    run_before(f + 5);
    const long g = frame();
    drag(g, 200, mid, 300, mid, 2);
    run_before(g + 2);
    EXPECT_FALSE(rr->cur_line.empty()) << "the middle of the board draws";
    run_before(g + 6);
    game.reset();
    engine.reset();
  }
}

TEST_F(NeonBoard, FiguresAreStampedOneWidthApartAlongTheFinger) {
  start();
  const long f = quiet();
  tap(f, kFigureToolX, kToolY);
  run_before(f + 5);
  ASSERT_TRUE(first<draw_neon_figure_bt>()->is_active);
  // The cherry is 88 px wide at scale 1: stamps at x = 60, 151, 241, 331, 421 along one long move.
  down(f + 10, 0, 60, 400);
  move(f + 11, 0, 500, 400);
  up(f + 12, 0);
  run_before(f + 13);
  EXPECT_EQ(swooshes(), 5);
  EXPECT_EQ(r->prev_figure_x, 421);
  // A new stroke on the last stamp stamps nothing until it is a width away.
  drag(f + 20, 421, 400, 470, 400, 2);
  run_before(f + 30);
  EXPECT_EQ(swooshes(), 5);
  auto px = shot_at(f + 31);
  EXPECT_GT(*std::max_element(px.at(241, 380), px.at(241, 380) + 3), 100) << "a stamp shows on the board";
}

TEST_F(NeonBoard, ASecondFingerOnAToolEndsTheStrokeInsteadOfDrawingUnderIt) {
  start();
  const long f = quiet();
  down(f, 0, 300, 600);
  move(f + 1, 0, 350, 600);
  down(f + 3, 1, kFigureToolX, kToolY);  // the figure tool, mid-stroke
  up(f + 5, 1);
  move(f + 6, 0, 400, 650);
  up(f + 8, 0);
  run_before(f + 10);
  EXPECT_TRUE(first<draw_neon_figure_bt>()->is_active);
  EXPECT_EQ(stops_of(effect("snd_spray_long")).front(), f + 3);
  EXPECT_EQ(swooshes(), 0) << "no figure lands under the button";
  auto px = shot_at(f + 12);
  EXPECT_TRUE(near(px.at(kFigureToolX + 30, kToolY - 40), 0)) << "nothing glows beside the button";
  EXPECT_GT(px.at(325, 600)[0], 200) << "the stroke before the tap stays on the board";
}

TEST_F(NeonBoard, BeamsAndLiftsStayInsideTheirRange) {
  start();
  const long f = quiet();
  tap(f, kFigureToolX, kToolY);
  tap(f + 5, 96 + 48, kPencilY);
  tap(f + 20, 48, kPencilY);
  tap(f + 40, kPencilToolX, kToolY);
  tap(f + 45, pencil_x(5), kPencilY);
  tap(f + 48, pencil_x(2), kPencilY);
  for (long k = f; k < f + 80; ++k) {
    run_before(k);
    engine->world().each<draw_neon_figure>([&](draw_neon_figure& fig) {
      ASSERT_GE(fig.backlight_scale, 0) << "frame " << k << " figure " << fig.figure_index;
      ASSERT_LE(fig.backlight_scale, 1.5);
    });
    engine->world().each<draw_neon_pencil>([&](draw_neon_pencil& p) {
      ASSERT_GE(p.kur_f, 0);
      ASSERT_LE(p.kur_f, 1);
      ASSERT_LE(p.y, p.ystart + 1e-9) << "a pencil never sinks below its place";
    });
  }
  engine->world().each<draw_neon_figure>(
      [](draw_neon_figure& fig) { EXPECT_EQ(fig.backlight_scale, fig.figure_index == 0 ? 1.5 : 0); });
}

TEST_F(NeonBoard, ALongScribbleGoesIntoTheCanvasWhileTheFingerStaysDown) {
  start();
  const long f = quiet();
  down(f, 0, 60, 300);
  for (int i = 1; i <= 900; ++i) move(f + i, 0, i % 2 ? 500 : 60, 300 + (i % 40) * 10);
  size_t most = 0;
  for (long k = f; k < f + 900; ++k) {
    run_before(k);
    most = std::max(most, r->cur_line.size());
  }
  EXPECT_LT(most, draw_neon_renderer::kLiveLimit + 200);
  EXPECT_GT(r->saved_sprite->marks(), 50u);
  EXPECT_TRUE(r->drawing);
}

TEST_F(NeonBoard, TheDrawingComesBackAfterALostContext) {
  start();
  const long f = quiet();
  drag(f, 100, 450, 476, 600, 4);
  tap(f + 10, kFigureToolX, kToolY);
  drag(f + 20, 100, 300, 480, 300, 1);
  // The cloud's pointing hand moves from frame to frame: look once it has gone.
  run_before(f + 30);
  while (first<quartet_help>() && frame() < f + 400) engine->run_frame();
  const auto before = shot_at(frame());
  ASSERT_TRUE(engine->display()->recreate_context());
  const auto after = shot_at(frame());
  EXPECT_LE(max_difference(after, before), 2);
}

TEST_F(NeonBoard, AStrokeThatFindsNoCanvasStaysLive) {
  start();
  r->setup(r->layout, [](int, int) { return eng::gfx::CanvasId::none(); });
  const long f = quiet();
  drag(f, 100, 450, 300, 450, 3);
  run_before(f + 6);
  EXPECT_FALSE(r->cur_line.empty()) << "the stroke is still drawn live";
  auto px = shot_at(f + 7);
  EXPECT_GT(px.at(200, 450)[0], 240);
}

TEST_F(NeonBoard, BackAtTheLeftOfTheTopPlateLeadsHome) {
  start();
  auto* b = first<back>();
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->x, 52, 1);
  EXPECT_NEAR(b->y, 140, 1);
  const long f = frame() + 5;
  tap(f, b->x, b->y);
  run_before(f + 14);
  EXPECT_EQ(report_frame(R"({"Function":{"Contact":"exit"}})"), f + 2);
  EXPECT_EQ(scene(), "main");
}

// Twenty visits of either board, each with a line drawn (and a firework on the sparkler), leave the
// phone with the same pictures and entities as after the first, and no canvas of a past visit.
TEST_F(NeonBoard, TwentyVisitsOfEitherBoardLeaveNothingBehind) {
  boot_phone(1);
  frames(5);
  for (const char* board : {"draw_neon", "draw_bengal"}) {
    SCOPED_TRACE(board);
    size_t images_after_first = 0;
    int entities_after_first = 0;
    eng::gfx::CanvasId last;
    for (int visit = 0; visit < 20; ++visit) {
      engine->world().go_to(board);
      frames(2);
      if (auto* rr = first<draw_neon_renderer>()) {
        if (visit > 0) {
          EXPECT_FALSE(engine->batcher()->canvas_exists(last)) << "the last visit's canvas is gone";
        }
        last = rr->saved_sprite->canvas();
      }
      const long f = frame();
      drag(f, 100, 450, 476, 600, 4);
      tap(f + 8, 300, 650);
      frames(40);
      engine->world().go_to("main");
      frames(2);
      if (visit == 0) {
        images_after_first = engine->images()->count();
        entities_after_first = engine->world().count();
      }
      EXPECT_EQ(engine->images()->count(), images_after_first) << "visit " << visit;
      EXPECT_EQ(engine->world().count(), entities_after_first) << "visit " << visit;
    }
    EXPECT_FALSE(engine->batcher()->canvas_exists(last));
  }
}

}  // namespace
