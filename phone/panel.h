#pragma once
// The two slide-out drawers at the phone screen's edges. A child pulls one out with a finger; let go,
// it slides back by itself. The right one carries the language button with it.
#include "core/touch.h"

class ch_lang;

class panel : public mtObj {
 public:
  bool down = false;  // being dragged
  int down_by = -1;   // the dragging device
  bool free = true;   // may slide back
  double _try = 0;    // returns counted towards showing the hint; fades by itself
  bool show = false;  // the hint may still be shown in this run
  eng::EntityId language_button;

  void on_create() override;
  void on_app_start() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw() override;

  // The phone's left edge and the drawn image's edges, in scene units.
  double edge() const;
  double left_edge() const;
  double right_edge() const;

 protected:
  bool china() const;
  void maybe_hint(bool mirrored);
  ch_lang& make_language_button(double bx, double by);
};

class panel_right : public panel {
 public:
  double x_start = 0;
  bool panel_open = false;  // pulled out past 110 units

  void on_create() override;
  void on_app_start() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_step() override;

  double edge() const;
};

// Lets go of both panels (the language button was tapped on one).
void release_side_panels();
// Every side panel of the scene is let go and back at its edge (true without any): what tests and
// scripts wait for before they press what a panel may cover ("panels_at_rest").
bool side_panels_at_rest();
// The right panel, if the scene has one. Whether it is dragged or pulled out: phone/panel_link.h.
panel_right* right_panel();
