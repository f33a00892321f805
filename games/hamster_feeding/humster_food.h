#pragma once
// A food on the feeding table, and the table itself. Both ride along straight paths at 10 px a frame
// (a flying food at 20); the back button keeps the resting ones at its height.
#include "core/touch.h"
#include "engine/fx/path.h"

class humster_food : public mtObj {
 public:
  enum class Path { none, slide, flight };

  int id = 0;
  double scale = 1;
  bool down = false;  // flying to the hamster
  int frames = 0;     // since creation or the last accepted tap
  int slot = 0;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;

  void set_food(int food_id, int table_slot);
  void move_food_left(double table_place_x);
  void move_right();
  bool flying() const { return path_kind_ == Path::flight && path_.active(); }
  bool moving() const { return path_.active(); }

  // Presses are blocked for every food while one flies.
  static bool block;

 private:
  void follow(double tx, double ty, double speed, Path kind);
  void arrive();

  eng::fx::StraightPath path_;
  Path path_kind_ = Path::none;
};

class table : public eng::Entity {
 public:
  void on_create() override;
  void on_step() override;
  void move_table_left();
  void move_right();

 private:
  eng::fx::StraightPath path_;
};

// The kitchen's pictures that only stand there: the background, the towel and the pan.
class humster_decor : public eng::Entity {};

// The kitchen behind everything, reaching every edge of the window.
class humster_room : public eng::Entity {
 public:
  void on_draw() override;
};

// Three foods stand on the table, past their first second, and none flies: a tap would be taken.
bool humster_foods_ready();
