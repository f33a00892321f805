#pragma once
// The rate prompt: now and then, on the phone screen, a window asks a grown-up to rate the app or to
// write to us. Both leave the app only through the grown-up check; either ends the prompting for good.
#include <optional>
#include <string>

#include "core/touch.h"

// Advances the countdown in "rate.dat" and opens the window when its turn has come. True when it opened.
bool check_rate();
// Switches the prompt off for good ("rate.dat" holds -1).
void disable_rate();
// Removes the rate window and its buttons.
void rate_switch();
// The countdown as "rate.dat" holds it: a signed whole number, or nothing for a missing or unreadable file.
std::optional<long> read_rate_countdown(const std::string& text);

class rateusWindow : public mtObj {
 public:
  eng::EntityId butt1, butt2, cross;
  void on_create() override;
  void on_draw() override;
  void on_press_anywhere() override;
  void on_destroy() override;
  void on_scene_end() override;

  // The window's rectangle in scene units; a press outside it counts as the cross.
  bool inside(double px, double py) const;

 private:
  eng::Art shot_;
};

// The three buttons of the window. The store page and the letter need the grown-up check first.
class rate_butt1 : public mtObj {
 public:
  void on_create() override;
  void on_tap_pressed() override;
  void on_user_event(int n) override;  // 0: the grown-up check was passed
  void on_timer(int n) override;
};

class rate_butt2 : public mtObj {
 public:
  void on_create() override;
  void on_tap_pressed() override;
  void on_user_event(int n) override;
  void on_timer(int n) override;
};

class rate_cross : public mtObj {
 public:
  bool pressed = false;
  void on_create() override;
  void on_tap_pressed() override;
  void on_timer(int n) override;
};

// Outlives the window it closes, to restart the phone screen one frame later.
class rate_restart : public eng::Entity {
 public:
  void on_create() override { set_timer(0, 1); }
  void on_timer(int n) override;
};

// The phone screen's exit watch: the back key reports "exited_by_back"; on iOS it also advances the
// countdown (the window itself never shows there).
class ex : public eng::Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_step() override;
};
