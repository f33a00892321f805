#pragma once
// The band's two buttons on the keypad's fourth row: fireworks over the stage, and the next song.
// Both shake when they act and ignore presses while the curtain moves or the side panel is in the way.
#include "core/touch.h"

class quartet_button : public mtObj {
 public:
  int shake = 0;  // frames of shaking left

  void on_tap_pressed() override;
  void on_draw() override;

 protected:
  virtual bool ready() const { return true; }
  virtual void act() = 0;
};

class quartet_firework_btn : public quartet_button {
 public:
  bool active = false;  // a show is on
  void on_create() override;

 protected:
  bool ready() const override { return !active; }
  void act() override;
};

class quartet_change_song : public quartet_button {
 public:
  void on_create() override;

 protected:
  void act() override;
};
