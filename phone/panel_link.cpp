#include "phone/panel_link.h"

#include <algorithm>
#include <initializer_list>

#include "core/art.h"
#include "core/game.h"
#include "core/seams.h"
#include "engine/app/world.h"
#include "phone/panel.h"

bool right_panel_overlaps(const eng::Entity& e) {
  auto* panel = right_panel();
  if (!panel) return false;
  auto box = art_drawn_box(e);
  if (!box) return false;
  // A thing counts as covered once the panel's own pixels lie over its middle. The resting panel's
  // grab tab reaches over the edge of the key column without hiding any key; the pulled-out body does.
  return art_hit_exact(*panel, (box->l + box->r) / 2, (box->t + box->b) / 2);
}

bool right_panel_dragged() {
  auto* panel = right_panel();
  return panel && panel->down;
}

bool right_panel_open() {
  // The panel's own state: out past 110 units, closed again once back within 70.
  auto* panel = right_panel();
  return panel && panel->panel_open;
}

bool menu_frame_open() {
  if (seams().menu_frame_open) return seams().menu_frame_open();
  for (auto* kind : {"frame_btn", "neon_frame_btn"})
    if (!game::world().by_kind(kind).empty()) return true;
  return false;
}
