/*
 * Each pencil is a tappable entity with a separate face entity that it creates in setup() and
 * moves along every step. The choice itself lives in the controller's active_pencil_color, and a
 * pencil is selected when its own colour equals it. A tap changes that value, and every pencil
 * then eases up or down in on_step() by itself. mt_enable turns a pencil off as a whole: it takes
 * no taps, is not drawn and hides its face.
 */
#include "drawing/neon/pencils.h"

#include <algorithm>
#include <string>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/rect_cut.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/fx/curve.h"

DINDOLO_KIND(draw_neon_pencil, "draw_neon_pencil");
DINDOLO_KIND(draw_neon_face, "draw_neon_face");

namespace {
constexpr double kLift = 20;

// Parsed once, on first use. When there is no curve the caller falls back to the plain linear
// lift.
const eng::fx::Curve* lift_curve() {
  static const auto library =
      eng::fx::CurveLibrary::parse(R"({"curves": [{"name": "pencil_lift", "channels": [
      {"name": "rising", "interpolation": "smooth", "points": [[0, 0], [0.5, 0.8], [1, 1]]},
      {"name": "falling", "interpolation": "smooth", "points": [[0, 0], [0.5, 0.3], [1, 1]]}]}]})",
                                   nullptr);
  return library ? library->get("pencil_lift") : nullptr;
}

void show_face(eng::EntityId id, bool awake) {
  auto* face = game::world().find<draw_neon_face>(id);
  if (!face) return;
  if (awake) {
    // The waking animation plays once; on_animation_end() then moves the face on to the looping
    // idle.
    eng::set_animation(*face, "action", false);
  } else {
    eng::set_animation(*face, "idle", true);
  }
}
}  // namespace

// Ten additions of 0.1 from 0 give 0.9999999999999999, still below 1, so an eleventh step takes
// the lift to exactly 1; coming down works the same way towards 0.
double next_lift(double kur_f, bool selected) {
  // Whole steps of 0.1 drift in binary: clamping keeps the lift inside 0..1 on both ends.
  if (selected && kur_f < 1) return std::min(1.0, kur_f + 0.1);
  if (!selected && kur_f > 0) return std::max(0.0, kur_f - 0.1);
  return kur_f;
}

void draw_neon_face::on_animation_end(int track) {
  if (track == 0 && eng::animation(*this) == "action") eng::set_animation(*this, "idle", true);
}

// x and y must already be final, because ystart becomes the rest height that on_step() measures
// the lift from. A value of 0 makes the eraser, -1 the rainbow, and anything else is the tint of
// the plain pencil picture.
void draw_neon_pencil::setup(int i, int value) {
  index = i;
  pencil_color = value;
  xstart = x;
  ystart = y;
  if (value == 0) {
    image = load_sprite("spr_draw_neon_eraser", "asets/draw_neon/eraser.png");
  } else if (value == -1) {
    image = load_sprite("spr_draw_neon_rainbow", "asets/draw_neon/rainbow.png");
  } else {
    image = load_sprite("spr_draw_neon_pencil", "asets/draw_neon/pencil.png");
    image_blend = static_cast<uint32_t>(value);
  }
  image_xscale = image_yscale = scale;
  const std::string n = std::to_string(i);
  auto& f = world().create<draw_neon_face>(x, y - 20, -102);
  f.image = load_sprite("spr_draw_neon_face_" + n, "asets/draw_neon/face/" + n + ".json");
  face = f.id();
  // Needs pencil_color to be set, as selected() compares it with the controller's colour.
  show_face(face, selected());
}

bool draw_neon_pencil::selected() const {
  auto* ctrl = neon_ctrl();
  return ctrl && ctrl->active_pencil_color == pencil_color;
}

void draw_neon_pencil::on_step() {
  const bool chosen = selected();
  kur_f = next_lift(kur_f, chosen);
  const auto* curve = lift_curve();
  // Channel 0 is rising, 1 falling. At a kur_f of 0.5 their points are 0.8 and 0.3, which with
  // kLift make 16 and 6 units above the rest height.
  const double lift = curve ? curve->evaluate(chosen ? 0 : 1, static_cast<float>(kur_f)) : kur_f;
  y = ystart - lift * kLift;
  if (auto* f = world().find<draw_neon_face>(face)) {
    f->x = x;
    f->y = y - 20;
    f->visible = mt_enable;
  }
}

void draw_neon_pencil::on_tap_pressed() {
  auto* ctrl = neon_ctrl();
  if (!ctrl || !mt_enable || selected()) return;
  snd("snd_click");
  // Has to run before the colour changes below: selected() still finds the old pencil here, and
  // its face would otherwise not be sent back to idle.
  world().each<draw_neon_pencil>([](draw_neon_pencil& p) {
    if (p.selected()) show_face(p.face, false);
  });
  ctrl->active_pencil_color = pencil_color;
  show_face(face, true);
}

void draw_neon_pencil::on_draw() {
  if (!mt_enable) return;
  ArtSize s = art_size(*this);
  // The clip runs from the pencil's own top edge to the bottom of the view, so it follows the
  // pencil as it rises.
  const double top = y - s.h * image_yscale / 2;
  draw_rect_cut(*this, global.view_delta_w, top, global.view_delta_w + global.view_width,
                global.view_delta_h + global.view_height);
}
