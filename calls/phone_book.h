#pragma once
// The phone book: twenty cards in four columns, each with the animal's face and number; a tap on a
// card calls that animal.
#include <string>

#include "calls/animal_table.h"
#include "core/touch.h"

class list_placer : public mtObj {
 public:
  double h = 0;
  bool drag = false;
  int drag_by = -1;

  void on_create() override;
  void on_scene_start() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_step() override;
  bool mt_hit(double, double) const override { return false; }
};

class list_item_new : public mtObj, public has_animal_name {
 public:
  int numb = 0;
  double w = 0, h = 0;
  int down = 0;
  double st_y = 0;
  long pressed_at = 0;
  bool calling = false;  // this card's call starts once its click has ended

  void on_create() override;
  void on_tap_pressed() override;
  void on_tap_released() override;
  void on_timer(int n) override;
  void on_draw() override;
};

// Where card i of the grid stands.
struct CardPlace {
  double x, y;
};
CardPlace card_place(int i, double scene_width, double row_pitch);
