/*
 * Feeds hand-made SDL events to the input object and checks the per-device and per-key state a
 * game frame would read. A frame starts with begin_frame, then events are handled one by one, and
 * the queries see their effect at once. Presses and releases are marks for the current frame,
 * while held state lasts across frames until something ends it. Positions can be read both in
 * scene units, through the mapping installed by the fixture, and in raw window pixels.
 */
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// SDL gives finger positions as fractions of the window, so 0.5 across a window of 1152 is pixel
// 576, and scene x 288 after the fixture's halving.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  // Motion and button events are different members of the SDL_Event union, so the fields have to
  // be filled through the member that matches the type.
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}
SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  return e;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window twice the scene's size: scene = window / 2.
    in.set_mapping([](eng::Point p) { return eng::Point{p.x / 2, p.y / 2}; },
                   [](eng::Point p) { return eng::Point{p.x * 2, p.y * 2}; });
  }
  // The window size goes with the event because finger fractions need it to become pixels.
  void feed(const SDL_Event& e) { in.handle(e, 1152, 2048); }
  eng::Input in;
};

TEST_F(InputTest, FingersTakeFreeDevicesInOrderOfArrival) {
  in.begin_frame();
  feed(finger(SDL_FINGERDOWN, 71, 0.5f, 0.5f));
  feed(finger(SDL_FINGERDOWN, 9, 0.25f, 0.25f));
  EXPECT_TRUE(in.pressed(0) && in.pressed(1));
  EXPECT_EQ(in.x(0), 288);
  EXPECT_EQ(in.y(1), 256);
  EXPECT_EQ(in.overlay_x(0), 576) << "overlay coordinates are window pixels";

  in.begin_frame();
  // The release and the new press fall in the same frame, so device 0 must report both; the later
  // press may not wipe out the release.
  feed(finger(SDL_FINGERUP, 71, 0.5f, 0.5f));
  feed(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));  // device 0 is free again
  EXPECT_TRUE(in.released(0));
  EXPECT_TRUE(in.pressed(0) && in.held(0)) << "a new finger reuses the freed device at once";
  EXPECT_TRUE(in.held(1) && !in.pressed(1));

  // Fingers 5 and 9 hold devices 0 and 1, so 20, 21 and 22 take 2, 3 and 4, and 23 finds none
  // free.
  for (SDL_FingerID id : {20, 21, 22, 23}) feed(finger(SDL_FINGERDOWN, id, 0.75f, 0.75f));
  EXPECT_TRUE(in.held(2) && in.held(3) && in.held(4));
  feed(finger(SDL_FINGERMOTION, 23, 0.0f, 0.0f));  // the sixth finger got no device
  // 0.75 * 1152 / 2 = 432, the place where finger 22 went down; motion from the finger without a
  // device must not move it.
  EXPECT_EQ(in.x(4), 432) << "device 4 still belongs to finger 22";
}

TEST_F(InputTest, LeftMouseIsDeviceZeroAndTouchEchoesAreIgnored) {
  in.begin_frame();
  feed(mouse(SDL_MOUSEBUTTONDOWN, 200, 400));
  EXPECT_TRUE(in.pressed(0));
  EXPECT_EQ(in.x(0), 100);
  feed(mouse(SDL_MOUSEMOTION, 300, 400));
  EXPECT_EQ(in.x(0), 150);
  feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  EXPECT_TRUE(in.pressed(1)) << "the mouse keeps device 0";
  // The echo carries SDL_TOUCH_MOUSEID, which SDL uses for mouse events it makes from touches.
  // Acting on it would release the real mouse button.
  feed(mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(in.held(0)) << "mouse events made from touches are not a second pointer";
  feed(mouse(SDL_MOUSEBUTTONUP, 300, 400));
  EXPECT_TRUE(in.released(0));
}

TEST_F(InputTest, BackKeyAndFocusLossPause) {
  in.begin_frame();
  feed(key(SDL_KEYDOWN, SDLK_AC_BACK));
  EXPECT_TRUE(in.back_pressed());
  feed(key(SDL_KEYUP, SDLK_AC_BACK));
  // A new frame drops the back mark, so one press is seen in one frame and not repeated.
  in.begin_frame();
  EXPECT_FALSE(in.back_pressed());
  feed(key(SDL_KEYDOWN, SDLK_ESCAPE));
  EXPECT_TRUE(in.back_pressed());

  in.begin_frame();
  feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  feed(key(SDL_KEYDOWN, SDLK_SPACE));
  for (Uint8 hide : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_LOST}) {
    in.begin_frame();
    feed(window(hide));
    EXPECT_TRUE(in.paused()) << int(hide);
    EXPECT_FALSE(in.held(0)) << "touches held when the app leaves are let go";
    EXPECT_FALSE(in.key_held(eng::Key::space));
    // Coming back lifts the pause, so the next way of leaving starts from a running state.
    feed(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(in.paused());
  }
}

TEST(KeyNamesTest, ScriptKeyNames) {
  EXPECT_EQ(eng::key_from_name("back"), eng::Key::back);
  EXPECT_EQ(eng::key_from_name("space"), eng::Key::space);
  EXPECT_EQ(eng::key_from_name("ctrl"), eng::Key::ctrl);
  // A single letter is taken in either case and gives the lower-case key, so scripts may write R
  // or r. Unknown and empty names give no key.
  EXPECT_EQ(eng::key_from_name("R"), eng::key_char('r'));
  EXPECT_EQ(eng::key_from_name("h"), eng::key_char('h'));
  EXPECT_FALSE(eng::key_from_name("volume_up"));
  EXPECT_FALSE(eng::key_from_name(""));
}

}  // namespace
