#pragma once
// Screen fitting: the portrait design area on a display of any shape, and the small coordinate helpers
// the rooms place things with.
#include <string>

#include "engine/app/entity.h"

// The whole design area visible and centred (main, the games, the dances, the language screen).
void setup_view();
// The same for a display of this many pixels (the platform may report 0 x 0 while it rotates).
void setup_view(int display_w, int display_h);
// The letterboxed fitting of the remaining scenes; false when the screen is not tall enough for bands
// (the caller then uses the background's legacy view).
bool fitToScreen();
// The background's legacy view: as tall as the scene and at least 575/1024 of its height wide.
void legacy_view();
// After a resize: the fitting the current scene uses, run again.
void refit_view();
// Whether a scene is fitted with setup_view.
bool uses_setup_view(const std::string& scene);

double ko(double v);
double kvo(double v);
// Keeps an entity at its start offset from one edge of the visible area: "top", "bottom", "left", "right".
void mantain(eng::Entity& e, const std::string& side);

// The phone's drawers slide out of the phone itself, not out of the window's edge: on a window wider
// than the design area they, and the buttons they carry, show only over the design area's columns.
void draw_within_design_columns(eng::Entity& e);
bool within_design_columns(double x);

// Draws the entity's art (a picture or a skeleton) so that it covers the whole view: at its own place
// and scale where that already reaches every edge, else scaled up about its origin until it spans the
// view's height, and repeated, mirrored, out to the view's width. Backgrounds that reach past the design
// area are drawn this way, so a phone, a tablet or a desktop window of any shape shows no bare part.
void draw_filling_view(eng::Entity& e);
// The same for one frame of a picture drawn at (x, y) with these scales.
void draw_filling_view(const eng::Art& picture, int frame, double x, double y, double xscale = 1,
                       double yscale = 1);

// The background of every scene.
class bg : public eng::Entity {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_user_event(int n) override;
  void on_draw() override;
};

// A strip stretched to the screen's width, a third larger; gone at scene end.
class cover : public eng::Entity {
 public:
  void on_create() override;
  void on_scene_end() override;
};

// The same strip at its own size, standing at the bottom centre of the scene.
class cover2 : public eng::Entity {
 public:
  void on_create() override;
};

// The whole window in scene units: wider or taller than view 0 where the window's shape differs.
struct WindowRect {
  double x, y, w, h;
};
WindowRect window_in_scene();
// A modal's backdrop: a capture of the screen laid over the whole window (nothing for no picture), and
// the whole window dimmed with black at this opacity, however far it reaches past the view.
void draw_over_window(const eng::Art& capture);
void dim_window(double opacity);
