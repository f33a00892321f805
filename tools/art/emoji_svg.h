#pragma once
// Colour emoji as vector drawings: the Noto Emoji SVG set (Apache 2.0; scripts/setup and the build
// install a pinned copy), looked up by the emoji's code points and drawn by librsvg at whatever size
// the picture needs, so a portrait is as sharp at 310 px as at 30.
#include <string>

#include <cairo.h>

namespace art {

// The folder holding the set's icons.json and chars.json. Read once, on first use.
void set_emoji_svg_dir(const std::string& dir);
// Changes whenever the set does, for the cache keys.
std::string emoji_set_identity();

// Whether the set draws this emoji (it has no country flags). Throws when the set is missing.
bool has_svg_emoji(const std::string& text);

// Draws the emoji so that its inked part is `size` pixels on its longer side, centred on (cx, cy) in
// cr's current user space. Throws std::runtime_error when the set has no such emoji or is missing.
void draw_svg_emoji(cairo_t* cr, const std::string& text, double cx, double cy, double size);

}  // namespace art
