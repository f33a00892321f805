#pragma once
// The arithmetic of fitting the portrait design area onto a display of any shape.
#include <optional>

struct ViewFit {
  double delta_w = 0, delta_h = 0, width = 0, height = 0;
};

// The whole design area visible and centred; the longer axis shows what lies beyond it.
// None for a display below 1 pixel on either axis.
std::optional<ViewFit> fit_view(double display_w, double display_h, double scene_w, double scene_h);

// The background's legacy view: as tall as the scene, at least 575/1024 of its height wide.
struct LegacyView {
  double x = 0, width = 0;
};
std::optional<LegacyView> legacy_view(double display_w, double display_h, double scene_w, double scene_h);

// The letterboxed fitting for screens taller than 1.78 : 1 (band height in pixels, camera of view 0).
struct Letterbox {
  double band = 0;      // pixels above and below the picture
  double camera_x = 0;  // view 0's camera, scene units
  double camera_w = 0;
};
inline constexpr double kLetterboxLimit = 1.78;
std::optional<Letterbox> letterbox(double display_w, double display_h, double scene_w, double scene_h);
