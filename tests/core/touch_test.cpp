/*
 * Scripts fingers by frame, device number and position, and checks which entities react and on
 * which frame. Small test entities write the current frame number into a log for each callback, so
 * expectations are lists of frames. Each test defines a scene "t" with a "multy" entity and one or
 * more targets, schedules its touches after start(), runs enough frames to cover them and then
 * reads the logs. Most targets use a 100 x 100 picture, which makes the hit areas easy to work out
 * from their positions.
 */
#include "core/touch.h"

#include <vector>

#include "core/art.h"
#include "core/buttons.h"
#include "engine/app/kinds.h"
#include "tests/support/live_game.h"

namespace {

// What a test entity saw, by frame.
struct Seen {
  // An empty list means the callback never came; a frame listed twice means it came twice in that
  // frame.
  std::vector<long> pressed, released, press_any, release_any, action;
};

// Overrides the callbacks without calling the base versions, so the logs show only what was
// delivered.
struct probe : multitouchable {
  Seen seen;
  void on_create() override { image = builtin_sprite("box"); }
  void on_tap_pressed() override { seen.pressed.push_back(world().frame()); }
  void on_tap_released() override { seen.released.push_back(world().frame()); }
  void on_press_anywhere() override { seen.press_any.push_back(world().frame()); }
  void on_release_anywhere() override { seen.release_any.push_back(world().frame()); }
};

// Sets the image before the base on_create runs. User event 0 is the button's action, and only
// that event is logged.
struct test_push : push_button {
  Seen seen;
  void on_create() override {
    image = builtin_sprite("box");
    push_button::on_create();
  }
  void on_user_event(int n) override {
    if (n == 0) seen.action.push_back(world().frame());
  }
};

// Passes each user event to the base first, since the animation may run on those events, then logs
// event 15, the action. The timeout comes from the scene definition and is 0 when not given.
struct test_anim : animated_button {
  Seen seen;
  void on_create() override {
    image = builtin_sprite("box");
    timeout = field("timeout", 0);
  }
  void on_user_event(int n) override {
    animated_button::on_user_event(n);
    if (n == 15) seen.action.push_back(world().frame());
  }
};

DINDOLO_KIND(probe, "test_probe");
DINDOLO_KIND(test_push, "test_push");
DINDOLO_KIND(test_anim, "test_anim");

class Touch : public LiveGameTest {
 protected:
  void SetUp() override {
    LiveGameTest::SetUp();
    data_png("sprites/box.png", 100, 100);
    boot();
  }
  // Returns the entities in the order in which the world visits them; the tests rely on this
  // matching the order of definition. The pointers are good only while the entities exist.
  template <class T>
  std::vector<T*> all() {
    std::vector<T*> out;
    engine->world().each<T>([&](T& e) { out.push_back(&e); });
    return out;
  }
};

// The fingers land on different targets, yet one press is handled in that frame. The lower depth,
// -10, is the nearer one and wins, and the finger on the other target gets no press at all.
TEST_F(Touch, TwoFingersInOneFrameOnlyTheNearerIsPressed) {
  define("t", {{{"kind", "multy"}},
               {{"kind", "test_probe"}, {"x", 0}, {"y", 0}, {"depth", 0}},
               {{"kind", "test_probe"}, {"x", 200}, {"y", 0}, {"depth", -10}}});
  start("t");
  down(2, 0, 50, 50);
  down(2, 1, 250, 50);
  up(6, 0);
  up(6, 1);
  frames(8);
  auto p = all<probe>();
  EXPECT_TRUE(p[0]->seen.pressed.empty());
  EXPECT_EQ(p[1]->seen.pressed, (std::vector<long>{2}));
  EXPECT_EQ(p[1]->seen.released, (std::vector<long>{6}));
  EXPECT_EQ(multy::current()->clk_cnt, 1);
}

// The boxes cover x 0 to 100 and 50 to 150, so a touch at 75 hits both.
TEST_F(Touch, OnEqualDepthTheFirstCreatedWinsAndHoldsItsDevice) {
  define("t", {{{"kind", "multy"}},
               {{"kind", "test_probe"}, {"x", 0}, {"y", 0}},
               {{"kind", "test_probe"}, {"x", 50}, {"y", 0}}});
  start("t");
  down(1, 0, 75, 50);
  move(2, 0, 90, 60);
  up(3, 0);
  frames(4);
  auto p = all<probe>();
  EXPECT_EQ(p[0]->seen.pressed, (std::vector<long>{1}));
  EXPECT_TRUE(p[1]->seen.pressed.empty());
  // The lift frees the device, shown by -1, but the last position stays. Previous and current x
  // are both 90 because the finger did not move between frames 2 and 3.
  EXPECT_EQ(p[0]->mt_devId_p, -1);
  EXPECT_DOUBLE_EQ(p[0]->mt_mouse_x, 90);
  EXPECT_DOUBLE_EQ(p[0]->mt_mouse_xprev, 90);
}

TEST_F(Touch, PushButtonActsThreeFramesAfterALiftOverIt) {
  define("t", {{{"kind", "multy"}}, {{"kind", "test_push"}, {"x", 100}, {"y", 100}}});
  start("t");
  down(2, 0, 120, 120);
  up(5, 0);
  frames(12);
  auto b = all<test_push>()[0];
  // The lift at frame 5 plus three frames gives 8.
  EXPECT_EQ(b->seen.action, (std::vector<long>{8}));
  EXPECT_EQ(played(), (std::vector<std::string>{}));  // no click resource in this data tree
  EXPECT_FALSE(misses.empty());
  EXPECT_EQ(misses[0]["name"], "snd_click");
}

TEST_F(Touch, PushButtonPressSlideOffAndLiftDoesNothing) {
  define("t", {{{"kind", "multy"}}, {{"kind", "test_push"}, {"x", 100}, {"y", 100}}});
  start("t");
  down(2, 0, 120, 120);
  move(3, 0, 400, 400);
  up(4, 0);
  frames(12);
  auto b = all<test_push>()[0];
  EXPECT_TRUE(b->seen.action.empty());
  EXPECT_EQ(b->down, 0);
  EXPECT_NEAR(b->image_xscale_, 0.8, 1e-9);  // shrunk on the press, grown back when the finger left
}

// The probe already holds the device when it is disabled at frame 2, so the lift at frame 3 would
// otherwise reach it.
TEST_F(Touch, DisabledEntityGetsNothingNotEvenTheReleaseOfItsDevice) {
  define("t", {{{"kind", "multy"}}, {{"kind", "test_probe"}, {"x", 0}, {"y", 0}}});
  start("t");
  down(1, 0, 50, 50);
  at(2, [this] { all<probe>()[0]->mt_enable = false; });
  up(3, 0);
  frames(5);
  auto p = all<probe>()[0];
  EXPECT_EQ(p->seen.pressed, (std::vector<long>{1}));
  EXPECT_TRUE(p->seen.released.empty());
  EXPECT_TRUE(p->seen.release_any.empty());
}

// The lift at frame 3 reaches the entity once as holder of the device and once as a global
// listener, hence 3 twice. A press is heard only once, even when it lands on the entity itself.
TEST_F(Touch, GlobalEntityHoldingTheDeviceHearsTheLiftTwice) {
  define("t", {{{"kind", "multy"}}, {{"kind", "test_probe"}, {"x", 0}, {"y", 0}}});
  start("t");
  at(0, [this] { all<probe>()[0]->mt_global = true; });
  down(1, 0, 50, 50);
  up(3, 0);
  down(4, 2, 500, 500);  // anywhere else: press-anywhere only
  frames(6);
  auto p = all<probe>()[0];
  EXPECT_EQ(p->seen.press_any, (std::vector<long>{1, 4}));
  EXPECT_EQ(p->seen.released, (std::vector<long>{3}));
  EXPECT_EQ(p->seen.release_any, (std::vector<long>{3, 3}));
}

// Six frames include the press itself: 2, 3, 4, 5, 6, 7 for the held button, and 12 to 17 for the
// one lifted at once.
TEST_F(Touch, AnimatedButtonActsSixFramesAfterThePressHeldOrNot) {
  define("t", {{{"kind", "multy"}},
               {{"kind", "test_anim"}, {"x", 0}, {"y", 0}},
               {{"kind", "test_anim"}, {"x", 200}, {"y", 0}}});
  start("t");
  down(2, 0, 50, 50);  // held throughout
  down(12, 1, 250, 50);
  up(13, 1);  // lifted at once
  frames(30);
  auto b = all<test_anim>();
  EXPECT_EQ(b[0]->seen.action, (std::vector<long>{7}));
  EXPECT_EQ(b[1]->seen.action, (std::vector<long>{17}));
  for (auto* a : b) {
    EXPECT_FALSE(a->down);
    EXPECT_DOUBLE_EQ(a->image_xscale, 1);
  }
}

TEST_F(Touch, AnimatedButtonWithTimeoutActsOnlyWhenHeldLongEnough) {
  define("t", {{{"kind", "multy"}},
               {{"kind", "test_anim"}, {"x", 0}, {"y", 0}, {"fields", {{"timeout", 30}}}},
               {{"kind", "test_anim"}, {"x", 200}, {"y", 0}, {"fields", {{"timeout", 30}}}}});
  start("t");
  down(2, 0, 50, 50);
  down(2, 1, 250, 50);
  up(10, 1);  // early lift cancels
  frames(60);
  auto b = all<test_anim>();
  // With a timeout of 30 the action falls on the thirtieth frame, counting the press at frame 2 as
  // the first.
  EXPECT_EQ(b[0]->seen.action, (std::vector<long>{31}));
  EXPECT_TRUE(b[1]->seen.action.empty());
}

// Builds a picture that is transparent except for a disc of radius 45 around (50, 50). The point
// (8, 8) is 42 away on each axis, and 3528 is more than 45 * 45 = 2025, so it misses the disc but
// lies in the box.
TEST_F(Touch, ExactShapeTestSkipsTransparentCorners) {
  eng::gfx::Pixels ring{100, 100, std::vector<uint8_t>(100 * 100 * 4, 0)};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if ((x - 50) * (x - 50) + (y - 50) * (y - 50) < 45 * 45) ring.at(x, y)[3] = 255;
  std::string error;
  std::filesystem::create_directories(root / "data/sprites");
  ASSERT_TRUE(eng::gfx::save_png((root / "data/sprites/disc.png").string(), ring, &error));
  define("t", {{{"kind", "multy"}}, {{"kind", "test_probe"}, {"x", 0}, {"y", 0}}});
  start("t");
  auto* p = all<probe>()[0];
  p->image = builtin_sprite("disc");
  EXPECT_TRUE(p->mt_hit(8, 8));  // inside the box, outside the disc
  // Switches from the box test to the pixel test; the same point must now miss.
  p->mt_prec = true;
  EXPECT_FALSE(p->mt_hit(8, 8));
  EXPECT_TRUE(p->mt_hit(50, 50));
}

}  // namespace
