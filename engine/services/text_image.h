#pragma once
// Text drawn into an image with the system fonts (Pango + Cairo), for texts the bitmap fonts cannot
// draw. The font family is named per script, so that fontconfig's fallback never picks a stray font;
// right-to-left scripts are laid out right to left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::services {

// Straight-alpha RGBA, top row first.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The style value: bit 0 bold, bit 1 centred lines, bit 2 italic.
enum TextStyle : int { kTextBold = 1, kTextCentred = 2, kTextItalic = 4 };

struct TextImage {
  Bitmap bitmap;                   // white text on transparent; tint it when drawing
  int origin_x = 0, origin_y = 0;  // the centre of the drawn area
  int unknown_glyphs = 0;          // characters no font could draw
  bool right_to_left = false;
  std::string family, language;
  std::vector<int> char_x;  // x of the middle of each character (by code point), in bitmap pixels
};

struct ScriptFont {
  std::string family;    // a Pango family list, most specific first
  std::string language;  // the language tag the layout is shaped for
};
ScriptFont font_for_text(std::string_view utf8);

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  // font_size in pixels; wrap_width in pixels, 0 for no wrapping.
  virtual TextImage render(const std::string& text, double font_size, int style, int wrap_width) = 0;
};

class PangoTextRenderer final : public TextRenderer {
 public:
  TextImage render(const std::string& text, double font_size, int style, int wrap_width) override;
};

// The test backend: an empty image of a plausible size, and every request kept.
class RecordingTextRenderer final : public TextRenderer {
 public:
  struct Request {
    std::string text;
    double font_size;
    int style, wrap_width;
  };
  TextImage render(const std::string& text, double font_size, int style, int wrap_width) override;
  std::vector<Request> requests;
};

}  // namespace eng::services
