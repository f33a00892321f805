/*
 * Decodes UTF-8 and picks a font family list and a language tag from the scripts found in a text.
 * font_for_text walks the string through next_code_point, which moves the index itself, so a loop
 * over it must not advance the index again. RecordingTextRenderer::render draws nothing: it
 * estimates an image size from the character count and takes family and language from
 * font_for_text.
 */
#include "engine/services/text_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/io/log.h"

namespace eng::services {

char32_t next_code_point(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // The caller must keep i < s.size(). The comparison catches a sequence cut off by the end of the
  // string; for an ASCII byte it cannot be true.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0)) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a valid character that begins inside the broken sequence
      // is still decoded.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) {
  return c >= lo && c <= hi;
}

}  // namespace

ScriptFont font_for_text(std::string_view text) {
  bool arabic = false, persian = false, hebrew = false, thai = false, devanagari = false, kana = false,
       hangul = false, han = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_code_point(text, i);
    if (in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0x08A0, 0x08FF) || in(c, 0xFB50, 0xFDFF) ||
        in(c, 0xFE70, 0xFEFF)) {
      arabic = true;
      // Letters that Persian has and Arabic lacks: pe, che, zhe, keheh, gaf, farsi yeh.
      persian |= c == 0x067E || c == 0x0686 || c == 0x0698 || c == 0x06A9 || c == 0x06AF || c == 0x06CC;
    }
    hebrew |= in(c, 0x0590, 0x05FF) || in(c, 0xFB1D, 0xFB4F);
    thai |= in(c, 0x0E00, 0x0E7F);
    devanagari |= in(c, 0x0900, 0x097F);
    kana |= in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF);
    hangul |= in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF);
    han |= in(c, 0x4E00, 0x9FFF) || in(c, 0x3400, 0x4DBF);
  }
  const std::string rest = ", Noto Sans, DejaVu Sans";
  // The order settles mixed texts. Kana is tested before han because Japanese mixes both: one kana
  // among many han characters gives "ja", han alone gives "zh-cn".
  if (arabic) return {"Noto Sans Arabic" + rest, persian ? "fa" : "ar"};
  if (hebrew) return {"Noto Sans Hebrew" + rest, "he"};
  if (thai) return {"Noto Sans Thai" + rest, "th"};
  if (devanagari) return {"Noto Sans Devanagari" + rest, "hi"};
  if (kana) return {"Noto Sans CJK JP" + rest, "ja"};
  if (hangul) return {"Noto Sans CJK KR" + rest, "ko"};
  if (han) return {"Noto Sans CJK SC" + rest, "zh-cn"};
  return {"Noto Sans, DejaVu Sans", "en"};
}

TextImage RecordingTextRenderer::render(const std::string& text, double font_size, int style,
                                        int wrap_width) {
  requests.push_back({text, font_size, style, wrap_width});
  TextImage out;
  size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  int line = static_cast<int>(std::ceil(font_size * 1.2));
  int width = static_cast<int>(std::ceil(chars * font_size * 0.6));
  int lines = 1;
  if (wrap_width > 0 && width > wrap_width) {
    // Rounds up: ten characters at size 20 are 120 wide, so a wrap width of 50 gives (120 + 49) /
    // 50 = 3 lines and a 50 by 72 image.
    lines = (width + wrap_width - 1) / wrap_width;
    width = wrap_width;
  }
  out.bitmap.width = width;
  out.bitmap.height = line * lines;
  out.bitmap.rgba.assign(static_cast<size_t>(out.bitmap.width) * out.bitmap.height * 4, 0);
  out.origin_x = out.bitmap.width / 2;
  out.origin_y = out.bitmap.height / 2;
  ScriptFont font = font_for_text(text);
  out.family = font.family;
  out.language = font.language;
  return out;
}

}  // namespace eng::services
