#pragma once
// The frame round the colouring picture and its three buttons. The frame takes the presses meant for
// the picture (anywhere well inside it) and hands them over; the buttons clear the picture, play or stop
// its animation, and move on to the next picture.
#include "core/buttons.h"
#include "core/touch.h"

class alive_coloring_frame : public mtObj {
 public:
  bool down = false;
  double offset_bbox_x = 50, offset_bbox_y = 50;
  double left_corner = 0, top_corner = 0, scene_width = 0, scene_height = 0;

  void on_create() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  bool mt_hit(double x, double y) const override;

  // Inside the image, 30 units in from its edges: where a press paints.
  bool in_inner_box(double x, double y) const;
};

class clear_coloring : public animated_button {
 public:
  void on_create() override;
  void on_user_event(int n) override;
};

class bntPlayStop : public animated_button {
 public:
  bool shows_stop = false;
  void on_create() override;
  void on_user_event(int n) override;
  void show_stop(bool stop);

 private:
  eng::Art play_, stop_;
};

class btn_next_coloring : public animated_button {
 public:
  void on_create() override;
  void on_user_event(int n) override;
};
