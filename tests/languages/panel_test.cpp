// The side panels on the phone screen: the start-up peek, dragging, sliding back, the open flag, the
// hint hand and the "China" build.
#include "phone/panel.h"
#include "core/touch.h"
#include "engine/app/world.h"
#include "languages/checker.h"
#include "phone/helper.h"
#include "phone/panel_link.h"
#include "tests/support/live_game.h"

namespace {

class Panels : public LiveGameTest {
 protected:
  void boot_main(std::string build = "") {
    save_file("lang_new.ini", "[main]\nlang=en\n");
    // The animals' mode: the band of a fresh phone's mode puts some buttons to rest of its own.
    save_file("fix_mod_quartet.ini", "[main]\nmode_shapes=\"1\"\n");
    boot_with_packs(true, "android", std::move(build));
    start();
    frames(1);
  }
  panel* left() {
    panel* p = nullptr;
    engine->world().each<panel>([&](panel& e) {
      if (!dynamic_cast<panel_right*>(&e)) p = &e;
    });
    return p;
  }
  double R() const { return global.view_delta_w + global.view_width; }
  double L() const { return global.view_delta_w; }
  // Device 0 pulls from x0 to x1 over `steps` frames, starting now, and lets go.
  void pull(double x0, double x1, int steps = 10, double y = 500) {
    const long f = frame();
    at(f, [=, this] { engine->input().touch_down(0, {x0, y}); });
    for (int i = 1; i <= steps; ++i)
      at(f + i, [=, this] { engine->input().touch_move(0, {x0 + (x1 - x0) * i / steps, y}); });
    at(f + steps + 1, [this] { engine->input().touch_up(0, std::nullopt); });
  }
};

TEST_F(Panels, RightPanelStartsAtItsEdgeCarryingTheLanguageButton) {
  boot_main();
  auto* p = right_panel();
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, R()) << "at its edge, its tab in reach";
  EXPECT_TRUE(p->show) << "the hint may be shown in this run";
  auto* button = engine->world().find<ch_lang>(p->language_button);
  ASSERT_TRUE(button);
  EXPECT_DOUBLE_EQ(button->y, p->y + 258);
  EXPECT_DOUBLE_EQ(button->image_index, 0) << "the flag of English";
  frames(40);
  EXPECT_DOUBLE_EQ(p->x, R());
  EXPECT_DOUBLE_EQ(button->x, p->x + 60 + 20);
}

TEST_F(Panels, LeftPanelPeeksForTwoSecondsThenSlidesBack) {
  boot_main();
  auto* p = left();
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, L() + 163);
  frames(115);
  EXPECT_DOUBLE_EQ(p->x, L() + 163);
  frames(400);
  EXPECT_DOUBLE_EQ(p->x, L());
  auto* button = engine->world().find<ch_lang>(p->language_button);
  ASSERT_TRUE(button);
  EXPECT_LT(button->x, L()) << "the left panel's language button stays outside, left of it";
}

TEST_F(Panels, DraggingFollowsTheFingerWithinTheBodyAndOpensPastAHundredAndTen) {
  boot_main();
  frames(120);
  auto* p = right_panel();
  ASSERT_DOUBLE_EQ(p->x, R());
  pull(R() - 10, R() - 200, 10);
  frames(11);
  EXPECT_TRUE(p->down);
  EXPECT_DOUBLE_EQ(p->x, R() - 200);
  EXPECT_TRUE(p->panel_open);
  EXPECT_TRUE(right_panel_open());
  EXPECT_TRUE(right_panel_dragged());
  frames(1);
  EXPECT_FALSE(p->down);
  // Something else put everything to rest meanwhile; the panel coming home wakes it all.
  engine->world().each<mtObj>([](mtObj& e) { e.mt_enable = false; });
  bool woke = false;
  for (int i = 0; i < 60 && !woke; ++i) {
    frames(1);
    if (!p->panel_open) {
      EXPECT_LT(R() - p->x, 70);
      woke = true;
    }
  }
  ASSERT_TRUE(woke);
  bool all = true;
  engine->world().each<mtObj>([&](mtObj& e) { all &= e.mt_enable; });
  EXPECT_TRUE(all) << "touch is back on for everything";
  frames(60);
  EXPECT_DOUBLE_EQ(p->x, R());

  // Pulled further than its body: it stops with its whole body on screen.
  pull(R() - 10, 20, 10);
  frames(11);
  EXPECT_DOUBLE_EQ(p->x, R() - 230);
}

TEST_F(Panels, APressAwayFromTheEdgeGrabsNothing) {
  boot_main();
  frames(400);
  pull(300, 100, 5);
  frames(7);
  EXPECT_DOUBLE_EQ(right_panel()->x, R());
  EXPECT_DOUBLE_EQ(left()->x, L());
  EXPECT_FALSE(right_panel()->down);
  EXPECT_FALSE(left()->down);
}

TEST_F(Panels, TheHintHandShowsOncePerRunAndPanel) {
  boot_main();
  frames(70);  // the start-up slide back counts once
  auto* p = right_panel();
  ASSERT_DOUBLE_EQ(p->x, R());
  // The returns count for a while only: a child tugging at it again and again gets the hint.
  for (int round = 0; round < 5 && !first<helper>(); ++round) {
    pull(R() - 5, R() - 150, 3);
    frames(30);
  }
  auto* hand = first<helper>();
  ASSERT_TRUE(hand);
  EXPECT_DOUBLE_EQ(hand->image_xscale, -1);
  EXPECT_FALSE(p->show);
  frames(180);
  EXPECT_FALSE(first<helper>()) << "its life ran out";
  for (int round = 0; round < 5; ++round) {
    pull(R() - 5, R() - 150, 3);
    frames(30);
    EXPECT_FALSE(first<helper>());
  }
  EXPECT_FALSE(first<helper>());
}

TEST_F(Panels, TheHintHandGoesOnAPressOnceItHasBeenUpAWhile) {
  boot_main();
  show_help(engine->world(), false);
  show_help(engine->world(), false);
  EXPECT_EQ(engine->world().count<helper>(), 1);
  tap(frame(), 288, 10);
  frames(3);
  EXPECT_TRUE(first<helper>()) << "too fresh to be tapped away";
  frames(100);
  tap(frame(), 288, 10);
  frames(2);
  EXPECT_FALSE(first<helper>());
}

TEST_F(Panels, ChinaBuildHalvesTheirHeight) {
  boot_main("China");
  auto* p = right_panel();
  ASSERT_TRUE(p && left());
  EXPECT_DOUBLE_EQ(p->image_yscale, 0.5);
  EXPECT_DOUBLE_EQ(left()->image_yscale, 0.5);
  auto* button = engine->world().find<ch_lang>(p->language_button);
  ASSERT_TRUE(button);
  EXPECT_DOUBLE_EQ(button->y, p->y + 95);
}

}  // namespace
