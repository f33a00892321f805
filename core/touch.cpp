/*
 * Turns raw device state into calls on mtObj entities. multy::poll copies the frame's presses and
 * releases, then walks the entities once, serving press-anywhere listeners, moving held touches
 * along and handling releases, while it notes the frontmost entity under a new press. Only after
 * the walk does that one entity become the holder and get on_tap_pressed. The shared CoreSeams
 * record lives here too.
 */
#include "core/touch.h"

#include <cstdint>

#include "core/art.h"
#include "core/game.h"
#include "core/modal.h"
#include "core/seams.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/input/input.h"

DINDOLO_KIND(multitouchable, "multitouchable");
DINDOLO_KIND(multy, "multy");

CoreSeams& seams() {
  // Built on the first call and shared from then on, so installers may fill it in whatever order
  // they run.
  static CoreSeams s;
  return s;
}

bool mtObj::mt_hit(double x, double y) const {
  return mt_prec ? art_hit_exact(*this, x, y) : art_bbox_hit(*this, x, y);
}

double mdx(int device) {
  return game::input().x(device);
}
double mdy(int device) {
  return game::input().y(device);
}

multy* multy::current() {
  return game::world().first<multy>();
}

void multy::poll() {
  if (!enable) return;
  auto& in = game::input();
  for (int d = 0; d < eng::kTouchDevices; ++d) {
    pressed[static_cast<size_t>(d)] = in.pressed(d);
    released[static_cast<size_t>(d)] = in.released(d);
  }
  auto place = [&](mtObj& e, int d) {
    e.mt_mouse_x = in.x(d);
    e.mt_mouse_y = in.y(d);
    e.mt_gui_x = in.overlay_x(d);
    e.mt_gui_y = in.overlay_y(d);
  };

  modal::any();  // drops the layers that closed since the last poll
  double best_depth = 4294967296.0;
  eng::EntityId best;
  int best_device = -1;
  game::world().each<mtObj>([&](mtObj& e) {
    if (!e.mt_enable || e.resting() || !modal::receives(e)) return;
    if (e.mt_global) {
      // alive() is checked again on each turn because the handler may destroy the entity.
      for (int d = 0; d < eng::kTouchDevices && e.alive(); ++d) {
        if (!pressed[static_cast<size_t>(d)]) continue;
        place(e, d);
        e.mt_devId_p = d;
        e.on_press_anywhere();
      }
      for (int d = 0; d < eng::kTouchDevices && e.alive(); ++d) {
        if (!released[static_cast<size_t>(d)]) continue;
        place(e, d);
        e.mt_devId_r = d;
        e.on_release_anywhere();
      }
    }
    for (int d = 0; d < eng::kTouchDevices && e.alive(); ++d) {
      bool on = e.mt_hit(in.x(d), in.y(d));
      if (e.mt_devId_p == d) {
        // The old position must be saved before place() overwrites it, or the movement since the
        // last poll would be lost.
        e.mt_mouse_xprev = e.mt_mouse_x;
        e.mt_mouse_yprev = e.mt_mouse_y;
        place(e, d);
        e.mt_over = on;
      }
      // Smaller depth is nearer the front: of hits at 10 and -5, the one at -5 wins. On equal
      // depth the first one visited stays.
      if (pressed[static_cast<size_t>(d)] && on && e.depth < best_depth) {
        best_depth = e.depth;
        best = e.id();
        best_device = d;
      }
      if (released[static_cast<size_t>(d)] && e.mt_devId_p == d) {
        // A release off the entity skips the tap but still ends the hold.
        if (on) e.on_tap_released();
        if (e.alive()) e.on_release_anywhere();
        e.mt_over = false;
        e.mt_devId_p = -1;
      }
    }
  });

  // Looked up by id, since a handler during the walk may have destroyed the winner.
  auto* hit = game::world().find<mtObj>(best);
  if (!hit) return;
  hit->mt_devId_p = best_device;
  hit->mt_mouse_xprev = hit->mt_mouse_x;
  hit->mt_mouse_yprev = hit->mt_mouse_y;
  place(*hit, best_device);
  hit->mt_over = true;
  hit->on_tap_pressed();
  ++clk_cnt;
  // Reached only when the press hit an entity; a press on empty space returned above.
  if (game::world().scene_name() == "main" && seams().main_press) seams().main_press();
}
