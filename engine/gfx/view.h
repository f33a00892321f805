#pragma once
// A view: a camera rectangle in scene units shown in a port rectangle of the target (window pixels).
// The caller decides the fitting (letterboxing, a wider view); the view only maps one rectangle onto the
// other, so non-uniform stretching is allowed.
#include "engine/gfx/geometry.h"

namespace eng::gfx {

struct View {
  RectF camera;  // scene units
  RectF port;    // target pixels, top-left origin

  Vec2 scene_to_window(Vec2 scene) const {
    return {port.x + (scene.x - camera.x) * port.w / camera.w,
            port.y + (scene.y - camera.y) * port.h / camera.h};
  }
  Vec2 window_to_scene(Vec2 window) const {
    return {camera.x + (window.x - port.x) * camera.w / port.w,
            camera.y + (window.y - port.y) * camera.h / port.h};
  }
  RectF scene_rect_to_window(const RectF& r) const {
    const Vec2 a = scene_to_window(Vec2{r.x, r.y}), b = scene_to_window(Vec2{r.right(), r.bottom()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  constexpr bool operator==(const View&) const = default;
  bool port_contains(Vec2 window) const { return port.contains(window.x, window.y); }

  // One unit per pixel over the whole target: the overlay in window pixels, and canvases.
  static View identity(float width, float height) { return {{0, 0, width, height}, {0, 0, width, height}}; }
  // The overlay in GUI units: a gui_w x gui_h layer stretched over the whole window.
  static View gui(float gui_w, float gui_h, float window_w, float window_h) {
    return {{0, 0, gui_w, gui_h}, {0, 0, window_w, window_h}};
  }
};

}  // namespace eng::gfx
