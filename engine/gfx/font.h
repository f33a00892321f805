#pragma once
// Fonts made from images: one glyph per frame, starting at a first character. Proportional fonts take
// each glyph's width from its opaque columns; the spacing goes between glyphs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/image.h"

namespace eng::gfx {

struct FontSpec {
  char32_t first = U' ';
  int spacing = 0;
  bool proportional = true;
};

class Font {
 public:
  // A font over a strip image already in the store (its frames are the glyphs).
  Font(ImageStore& images, ImageId strip, const FontSpec& spec, std::string name = {});
  // fonts/<name>.png + fonts/<name>.json {"first": "0", "spacing": 2, "proportional": true, "frames": N}
  // from the store's data tree. A missing or bad font records an asset miss and gives null.
  static std::unique_ptr<Font> load_resource(ImageStore& images, std::string_view name);
  // The built-in 5 x 7 pixel font of printable ASCII, drawn with nearest filtering so it scales crisply.
  static std::unique_ptr<Font> make_builtin(ImageStore& images);

  struct Glyph {
    int frame = -1;  // -1: not in the font (drawn as a blank of the space width)
    int left = 0;    // first column drawn, in frame pixels
    int width = 0;   // columns drawn and advanced over (before spacing)
  };
  const Glyph& glyph(char32_t c) const;
  ImageId image() const { return image_; }
  const std::string& name() const { return name_; }
  int spacing() const { return spec_.spacing; }
  int line_height() const { return line_height_; }

  // Width of the widest line (glyph widths plus the spacing between glyphs, none after the last), and
  // height of all lines, in view units at the given scale.
  float text_width(std::string_view utf8, float xscale = 1) const;
  float text_height(std::string_view utf8, float yscale = 1) const;
  float line_width(std::u32string_view line, float xscale = 1) const;

 private:
  ImageId image_;
  FontSpec spec_;
  std::string name_;
  std::vector<Glyph> glyphs_;
  Glyph blank_;
  int line_height_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace eng::gfx
