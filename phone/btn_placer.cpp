/*
 * Builds the phone's buttons once, when it is created: first the bottom row, then ten keys in a
 * grid three columns wide. The keys get their numbers only after creation, so their art is
 * requested last, through init.
 */
#include "phone/btn_placer.h"

#include <cmath>

#include "core/global.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "phone/btn.h"
#include "phone/btn_mode.h"

DINDOLO_KIND(btn_placer, "btn_placer");

namespace {
constexpr double kRowDepth = -10;
constexpr double kKeyDepth = -5;

// Gives null for a kind that is not registered, so that button is left out and the rest still
// stands.
eng::Entity* place(eng::World& world, const char* kind, double x, double y, double depth) {
  return eng::kinds::known(kind) ? world.create(kind, x, y, depth) : nullptr;
}
}  // namespace

void btn_placer::on_create() {
  auto& w = world();
  const double width = w.scene_width(), height = w.scene_height();
  const double row_y = height * 0.9 - global.up_offset - 70;
  auto* wheel = dynamic_cast<btn_mode*>(place(w, "btn_mode", width / 4 - 30, row_y, kRowDepth));
  place(w, "btn_ham", width / 2, row_y, kRowDepth);
  place(w, "btn_call", 3 * width / 4 + 30, row_y, kRowDepth);

  w.destroy_all<btn>();
  const double col = width / 3, row = kvo(110);
  for (int i = 0; i <= 9; ++i) {
    // With a width of 600 the columns stand at 100, 300 and 500. Key 9 falls in the first column
    // of the fourth row, where the dance button goes, and is moved one column right below.
    double kx = col * (0.5 + i % 3), ky = y + kvo(55) + row * std::floor(i / 3);
    auto& key = w.create<btn>(kx, ky, kKeyDepth);
    key.numb = i;
    if (i == 9) {
      if (wheel) wheel->btn_quartet_play_stop = key.id();
      place(w, "btn_dance", kx, ky, kKeyDepth);
      place(w, "btn_play", kx + 2 * col, ky, kKeyDepth);
      key.x += col;
      key.xstart = key.x;
    }
  }
  w.each<btn>([](btn& key) { key.init = true; });
}
