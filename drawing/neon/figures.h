#pragma once
// The six glowing figures of the neon board: their table, the figure entities on the bottom plate
// (with their beams of light) and how one figure is stamped.
#include <array>
#include <cstdint>
#include <vector>

#include "core/touch.h"
#include "engine/gfx/batcher.h"

struct NeonFigure {
  const char* folder;
  int layers;
  bool additional;
  std::array<uint32_t, 3> tints;
  double scale;
  uint32_t backlight;
};
const std::array<NeonFigure, 6>& neon_figures();

// A figure's pictures, loaded under their names.
struct FigureArt {
  std::vector<eng::Art> body, glow;
  eng::Art additional;
};
FigureArt load_figure_art(int index);
// Width of the first body picture at the figure's scale: the least distance between two stamps.
double figure_spacing(int index, const FigureArt& art);
// Bodies tinted, then glows tinted, then the untinted details, at (x, y).
void stamp_figure(eng::gfx::Batcher& batcher, int index, const FigureArt& art, float x, float y);

class draw_neon_figure : public mtObj {
 public:
  int figure_index = 0;
  FigureArt art;
  double backlight_scale = 1;
  eng::Art backlight, backlight2;
  double plate_down_y = 0;

  void setup(int index, double plate_y);
  void on_step() override;
  void on_draw() override;
  void on_tap_pressed() override;
  // The whole rectangle of the first body picture, unscaled, is the figure's touch area.
  bool mt_hit(double px, double py) const override;
  bool selected() const;
};
