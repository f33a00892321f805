// The house-style drawing kit: chunky rounded shapes with a soft ink outline, a top-left highlight, a
// blurred contact shadow and a gentle vertical gradient, plus emoji stickers and rounded text.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/art/colour.h"

namespace art {

// How one shape is dressed. The defaults are the house look; backgrounds switch most of it off.
struct Style {
  Rgba fill{1, 1, 1, 1};
  bool has_fill = true;
  double gradient = 0.10;  // top lighter, bottom darker by this much
  double outline = 5.0;    // ink outline width; 0 = none
  Rgba outline_colour = ink(0.7);
  double highlight = 0.32;  // white opacity of the top-left highlight; 0 = none
  double gloss = 0.0;       // white opacity of a candy gloss band across the top; 0 = none
  double shadow = 0.2;      // ink opacity of the contact shadow; 0 = none
  double shadow_dy = 6.0;   // shadow offset below the shape
  double shadow_blur = 6.0;
  double opacity = 1.0;
  bool outline_below = false;  // stroke under the fill: outlines only the union of overlapping parts
};

using PathFn = std::function<void(cairo_t*)>;

// Pixels per art unit of the picture being drawn on this thread (2 for the sharp set of a picture).
// Shapes and text scale with the context; what the kit makes in pixels of its own (blurred shadows,
// emoji stickers) follows this, so every set of a picture looks the same, only sharper.
double pixel_density();
class PixelDensity {
 public:
  explicit PixelDensity(double density);
  ~PixelDensity();
  PixelDensity(const PixelDensity&) = delete;
  PixelDensity& operator=(const PixelDensity&) = delete;

 private:
  double previous_;
};

// Separable three-pass box blur of an 8-bit alpha buffer (close to a Gaussian).
void blur_alpha(std::vector<unsigned char>& a, int w, int h, int stride, int radius);

// Path builders (append to the current path).
void path_round_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void path_ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A polygon whose corners are rounded with radius r (clamped to half of the shorter adjacent edge).
void path_round_polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double r);
void path_star(cairo_t* cr, double cx, double cy, double r, double inner, int points, double rot_deg,
               double round);
void path_heart(cairo_t* cr, double cx, double cy, double size);
void path_cloud(cairo_t* cr, double cx, double cy, double w);

// Draws a path in the house style: shadow, gradient fill, highlight, gloss, outline.
void draw_shape(cairo_t* cr, const PathFn& path, const Style& style);

// Paints a soft shadow of a path (ink at the given opacity, blurred, offset downwards).
void draw_shadow(cairo_t* cr, const PathFn& path, double opacity, double dy, double blur);

struct EmojiOptions {
  double size = 100;    // glyph height in pixels
  double border = 0;    // white sticker border width; 0 = plain glyph
  double outline = 4;   // ink outline around the sticker border (used when border > 0)
  double shadow = 0.2;  // contact shadow opacity
  double rotation = 0;  // degrees
  double opacity = 1;
  bool flip = false;  // mirrored horizontally
};

// Draws a colour emoji centred on (cx, cy), from the vector set (emoji_svg.h). Throws
// std::runtime_error when the set has no such emoji.
void draw_emoji(cairo_t* cr, const std::string& text, double cx, double cy, const EmojiOptions& opt);

struct TextOptions {
  double size = 60;
  std::string font = "DejaVu Sans Bold";
  Rgba fill{1, 1, 1, 1};
  double round = 0.08;  // rounding stroke as a fraction of the size
  double outline = 5;   // ink outline; 0 = none
  Rgba outline_colour = ink(0.7);
  double shadow = 0.0;
  double max_width = 0;  // shrink to fit when > 0
  double opacity = 1;
};

// Draws chunky rounded text centred on (cx, cy) by its ink box. Returns the ink width drawn.
double draw_text(cairo_t* cr, const std::string& text, double cx, double cy, const TextOptions& opt);

void set_source(cairo_t* cr, const Rgba& c);

}  // namespace art
