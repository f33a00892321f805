/*
 * Describes the six figures and draws them in two places: as stamps on the canvas and as the
 * choices on the bottom plate. Both go through stamp_figure, so a choice looks like the stamp it
 * makes. The choices hold no selected flag of their own; each compares its index with the
 * controller's active_figure, and its beam grows or shrinks to match.
 */
#include "drawing/neon/figures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/glow_canvas.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(draw_neon_figure, "draw_neon_figure");

namespace gfx = eng::gfx;

const std::array<NeonFigure, 6>& neon_figures() {
  // Two-layer figures fill the third tint with 0, which is never read because drawing loops over
  // the loaded layers. The table is static, so the pointer the controller keeps to it stays valid.
  static const std::array<NeonFigure, 6> table{{
      {"cherry", 3, true, {rgb(255, 0, 72), rgb(255, 0, 72), rgb(3, 237, 133)}, 1, rgb(249, 9, 77)},
      {"ice2", 3, true, {rgb(60, 240, 255), rgb(165, 46, 24), rgb(255, 253, 104)}, 0.8, rgb(255, 252, 78)},
      {"cake", 2, false, {rgb(223, 64, 255), rgb(60, 240, 255), 0}, 0.9, rgb(66, 240, 255)},
      {"candy", 2, false, {rgb(255, 45, 0), rgb(255, 57, 215), 0}, 0.7, rgb(255, 65, 217)},
      {"donut", 2, true, {rgb(236, 114, 1), rgb(255, 0, 170), 0}, 0.8, rgb(230, 132, 27)},
      {"ice", 3, true, {rgb(255, 255, 72), rgb(156, 0, 255), rgb(106, 102, 255)}, 0.8, rgb(78, 72, 255)},
  }};
  return table;
}

FigureArt load_figure_art(int index) {
  // The index is not checked and must be 0 to 5.
  const NeonFigure& f = neon_figures()[static_cast<size_t>(index)];
  const std::string folder = f.folder;
  const std::string base = "asets/draw_neon/" + folder + "/";
  FigureArt art;
  // Files count from 1 but the vectors and tints from 0, so 1.png takes the first tint.
  for (int n = 1; n <= f.layers; ++n) {
    const std::string k = std::to_string(n);
    art.body.push_back(
        load_sprite("spr_draw_neon_figure_" + folder + "_body" + k, base + "body/" + k + ".png"));
    art.glow.push_back(
        load_sprite("spr_draw_neon_figure_" + folder + "_glow" + k, base + "glow/" + k + ".png"));
  }
  if (f.additional)
    art.additional = load_sprite("spr_draw_neon_figure_" + folder + "_additional", base + "additional.png");
  return art;
}

// The width of the first body layer as stamped: 125 wide at scale 0.8 gives 100, so neighbouring
// stamps sit about one figure apart. Without body art it is 0, and any movement at all passes the
// distance test.
double figure_spacing(int index, const FigureArt& art) {
  if (art.body.empty()) return 0;
  return art_size(art.body.front()).w * neon_figures()[static_cast<size_t>(index)].scale;
}

void stamp_figure(gfx::Batcher& b, int index, const FigureArt& art, float x, float y) {
  const NeonFigure& f = neon_figures()[static_cast<size_t>(index)];
  gfx::SpriteStyle style{.xscale = static_cast<float>(f.scale), .yscale = static_cast<float>(f.scale)};
  // All body layers go down before the glow layers, so the glow lies on top. A glow layer takes
  // the same tint as the body layer of its number.
  for (const auto* layers : {&art.body, &art.glow}) {
    for (size_t j = 0; j < layers->size(); ++j) {
      style.tint = gfx::Color::from_int(f.tints[j]);
      b.draw_image((*layers)[j].picture, 0, x, y, style);
    }
  }
  if (art.additional) {
    style.tint = gfx::kWhite;
    b.draw_image(art.additional.picture, 0, x, y, style);
  }
}

void draw_neon_figure::setup(int index, double plate_y) {
  figure_index = index;
  plate_down_y = plate_y;
  art = load_figure_art(index);
  if (!art.body.empty()) image = art.body.front();
  // Until this is switched on, the figure is neither drawn nor selectable.
  mt_enable = false;
  backlight = load_sprite("spr_draw_neon_figure_backlight", "asets/draw_neon/backlight.png");
  const double beam_foot = art_size(backlight).h;
  backlight2 = load_sprite("spr_draw_neon_figure_backlight2", "asets/draw_neon/backlight2.png");
  // The same name is loaded a second time because half its own width, passed here, is known only
  // after the first load. The other value is the height of the first beam.
  load_sprite("spr_draw_neon_figure_backlight2", "asets/draw_neon/backlight2.png", false, 1,
              art_size(backlight2).w / 2, beam_foot);
}

bool draw_neon_figure::selected() const {
  auto* ctrl = neon_ctrl();
  return ctrl && ctrl->active_figure == figure_index;
}

void draw_neon_figure::on_step() {
  // Steps of 0.2 drift in binary: the clamp keeps an unselected beam from turning upside down.
  if (selected()) {
    // From 0 the beam reaches about 1.4 in seven steps, and the eighth is cut to 1.5. Going back
    // also takes eight, the last from about 0.1 to 0.
    if (backlight_scale < 1.5) backlight_scale = std::min(1.5, backlight_scale + 0.2);
  } else if (backlight_scale > 0) {
    backlight_scale = std::max(0.0, backlight_scale - 0.2);
  }
}

// The box is centred on the figure, edges included, and sized by the first body layer that setup
// made its image.
bool draw_neon_figure::mt_hit(double px, double py) const {
  ArtSize s = art_size(*this);
  return std::abs(px - x) <= s.w / 2 && std::abs(py - y) <= s.h / 2;
}

void draw_neon_figure::on_tap_pressed() {
  auto* ctrl = neon_ctrl();
  if (!ctrl || !mt_enable || selected()) return;
  snd("snd_click");
  // This one write also deselects the old figure, whose beam starts to shrink when its own step
  // next compares indices.
  ctrl->active_figure = figure_index;
}

void draw_neon_figure::on_draw() {
  if (!mt_enable || !game::has_engine() || !game::engine().batcher()) return;
  auto& b = *game::engine().batcher();
  stamp_figure(b, figure_index, art, static_cast<float>(x), static_cast<float>(y));
  const NeonFigure& f = neon_figures()[static_cast<size_t>(figure_index)];
  // Tied to the plate and not to the figure's y, so the beams stay put if the figure moves up or
  // down.
  const auto beam_y = static_cast<float>(plate_down_y + 50);
  const gfx::Color tint = gfx::Color::from_int(f.backlight);
  b.draw_image(backlight.picture, 0, static_cast<float>(x), beam_y,
               {.xscale = 0.9f, .yscale = 1, .tint = tint});
  if (backlight_scale > 0)
    b.draw_image(backlight2.picture, 0, static_cast<float>(x), beam_y,
                 {.xscale = 0.9f, .yscale = static_cast<float>(backlight_scale), .tint = tint});
}
