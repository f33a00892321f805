#pragma once
// Text drawn into an image with the system fonts (Pango + Cairo; the browser's canvas in the web
// build), for texts the bitmap fonts cannot draw. The font family is named per script, so that fontconfig's
// fallback never picks a stray font; right-to-left scripts are laid out right to left.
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

// Room left around the drawn text, and the largest side an image may have.
inline constexpr int kTextImagePad = 2;
inline constexpr int kTextImageMaxSide = 4096;
// Decodes one code point at i and moves past it; malformed bytes count as U+FFFD and advance by one.
char32_t next_code_point(std::string_view s, size_t& i);

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  // font_size in pixels; wrap_width in pixels, 0 for no wrapping.
  virtual TextImage render(const std::string& text, double font_size, int style, int wrap_width) = 0;
};

// The desktop's backend (text_image_pango.cpp).
class PangoTextRenderer final : public TextRenderer {
 public:
  TextImage render(const std::string& text, double font_size, int style, int wrap_width) override;
};

// The browser's: the page's canvas 2D text, which lays out every script and right-to-left text itself
// (text_image_web.cpp).
class CanvasTextRenderer final : public TextRenderer {
 public:
  TextImage render(const std::string& text, double font_size, int style, int wrap_width) override;
};

// This build's own renderer (Pango, or the page's canvas), for callers without the services.
TextRenderer& system_text_renderer();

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
