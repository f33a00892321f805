#include "phone/panel_link.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/art.h"
#include "core/game.h"
#include "core/seams.h"
#include "engine/app/world.h"

namespace {
struct Box {
  double l, t, r, b;
};

// The drawn rectangle of an entity's art, centred on its position as the touch tests treat it.
Box box_of(const eng::Entity& e) {
  auto size = art_size(e);
  double hw = std::fabs(size.w * e.image_xscale) / 2, hh = std::fabs(size.h * e.image_yscale) / 2;
  return {e.x - hw, e.y - hh, e.x + hw, e.y + hh};
}

eng::Entity* right_panel() {
  auto panels = game::world().by_kind("panel_right");
  return panels.empty() ? nullptr : panels.front();
}
}  // namespace

bool right_panel_overlaps(const eng::Entity& e) {
  auto* panel = right_panel();
  if (!panel) return false;
  Box a = box_of(e), p = box_of(*panel);
  return a.l < p.r && p.l < a.r && a.t < p.b && p.t < a.b;
}

bool right_panel_dragged() {
  return seams().right_panel_dragged && seams().right_panel_dragged();
}

bool right_panel_open() {
  // The panel counts as pulled out once it has left its resting place by more than 70 units.
  auto* panel = right_panel();
  return panel && panel->xstart - panel->x > 70;
}

bool menu_frame_open() {
  if (seams().menu_frame_open) return seams().menu_frame_open();
  for (auto* kind : {"frame_btn", "neon_frame_btn"})
    if (!game::world().by_kind(kind).empty()) return true;
  return false;
}
