#pragma once
// The colouring game's palette: a bar of six swatches under the picture. Tapping one chooses the colour
// the next tap on the picture paints, and says the colour's name.
#include <cstdint>
#include <optional>
#include <string>

#include "core/touch.h"

// The voice that names colour number 1..15; nothing for other numbers.
std::optional<std::string> switch_color(int number);
// A colour (24-bit, red in bits 0-7) as three reals 0..1.
struct RgbReal {
  double r = 1, g = 1, b = 1;
};
RgbReal norm_rgb_col(std::uint32_t colour);
// Colour number 1..15 of the shared table as a 24-bit colour (white for other numbers).
std::uint32_t draw_color(int number);

class palette : public eng::Entity {
 public:
  std::uint32_t color = 0xFFFFFF;  // what taps on the picture paint
  int ind = 0;
  int random_color = 1;
  double color_width = 0, color_height = 0;

  void on_create() override;
  void on_step() override;

  double top() const;
};

class color_sel : public mtObj {
 public:
  int numb = 1;
  int ind = 0;
  std::string sn_prev;  // the colour name last spoken by any swatch

  void on_create() override;
  void on_timer(int n) override;
  void on_tap_pressed() override;
  void on_draw() override;

 private:
  eng::Art outline_;
};
