#pragma once
// The eight pencils on the neon board's bottom plate (eraser, rainbow, six colours), each with a face
// that wakes up when its pencil is chosen. The chosen pencil rises.
#include "core/touch.h"

class draw_neon_face : public eng::Entity {
 public:
  void on_animation_end(int track) override;
};

class draw_neon_pencil : public mtObj {
 public:
  int index = 0;
  int pencil_color = 0;
  double scale = 0.9;
  double kur_f = 0;
  eng::EntityId face;

  void setup(int i, int value);
  void on_step() override;
  void on_draw() override;
  void on_tap_pressed() override;
  bool selected() const;
};

// Moves the lift of a pencil one frame on: up to 1 for the chosen pencil, down to 0 for the others.
double next_lift(double kur_f, bool selected);
