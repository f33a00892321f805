/*
 * Fits the scene to a display by plain arithmetic and keeps no state, so the functions can be
 * called in any order.
 */
#include "core/view_math.h"

#include <algorithm>
#include <cmath>

std::optional<ViewFit> fit_view(double w, double h, double scene_w, double scene_h) {
  if (w < 1 || h < 1) return std::nullopt;
  double display_ratio = w / h, design_ratio = scene_w / scene_h;
  ViewFit v;
  // A 1000 x 1000 display on a 575 x 1024 scene has ratio 1 against 0.56, so the view becomes 1024
  // x 1024 and delta_w is -224.5, which centres the scene.
  if (display_ratio > design_ratio) {
    v.width = display_ratio * scene_h;
    v.height = scene_h;
  } else {
    v.width = scene_w;
    v.height = scene_w / display_ratio;
  }
  v.delta_w = (scene_w - v.width) / 2;
  v.delta_h = (scene_h - v.height) / 2;
  return v;
}

std::optional<LegacyView> legacy_view(double w, double h, double scene_w, double scene_h) {
  if (w < 1 || h < 1) return std::nullopt;
  double k = std::max(w / h, 0.5615234375);
  LegacyView v;
  v.width = std::ceil(scene_h * k);
  v.x = std::floor((scene_w - v.width) / 2);
  return v;
}

std::optional<Letterbox> letterbox(double dw, double dh, double scene_w, double scene_h) {
  if (dw < 1 || dh < 1) return std::nullopt;
  if (dh / dw <= kLetterboxLimit) return std::nullopt;
  Letterbox b;
  // A 1000 x 2000 display keeps 1780 pixels of picture height and leaves a band of 110 above and
  // below.
  b.band = (dh - kLetterboxLimit * dw) / 2;
  b.camera_w = scene_h / kLetterboxLimit;
  b.camera_x = (scene_w - b.camera_w) / 2;
  return b;
}
