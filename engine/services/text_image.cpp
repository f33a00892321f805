#include "engine/services/text_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <pango/pangocairo.h>

#include "engine/io/log.h"

namespace eng::services {

namespace {
constexpr int kPad = 2;
constexpr int kMaxSide = 4096;

// Decodes one code point; malformed bytes count as U+FFFD and advance by one.
char32_t next_code_point(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0)) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool in(char32_t c, char32_t lo, char32_t hi) {
  return c >= lo && c <= hi;
}

struct Deleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(PangoLayout* l) const { g_object_unref(l); }
  void operator()(PangoContext* c) const { g_object_unref(c); }
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;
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
  if (arabic) return {"Noto Sans Arabic" + rest, persian ? "fa" : "ar"};
  if (hebrew) return {"Noto Sans Hebrew" + rest, "he"};
  if (thai) return {"Noto Sans Thai" + rest, "th"};
  if (devanagari) return {"Noto Sans Devanagari" + rest, "hi"};
  if (kana) return {"Noto Sans CJK JP" + rest, "ja"};
  if (hangul) return {"Noto Sans CJK KR" + rest, "ko"};
  if (han) return {"Noto Sans CJK SC" + rest, "zh-cn"};
  return {"Noto Sans, DejaVu Sans", "en"};
}

TextImage PangoTextRenderer::render(const std::string& text, double font_size, int style, int wrap_width) {
  TextImage out;
  if (text.empty() || !(font_size > 0) || font_size > 1000) return out;
  ScriptFont font = font_for_text(text);
  out.family = font.family;
  out.language = font.language;

  Owned<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_context_set_language(context.get(), pango_language_from_string(font.language.c_str()));
  Owned<PangoLayout> layout(pango_layout_new(context.get()));
  Owned<PangoFontDescription> desc(pango_font_description_from_string(font.family.c_str()));
  pango_font_description_set_absolute_size(desc.get(), font_size * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), style & kTextBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc.get(), style & kTextItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  if (wrap_width > 0) {
    pango_layout_set_width(layout.get(), wrap_width * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout.get(), style & kTextCentred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  PangoLayoutLine* first_line = pango_layout_get_line_readonly(layout.get(), 0);
  out.right_to_left = first_line && first_line->resolved_dir == PANGO_DIRECTION_RTL;

  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  int left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
  int right = std::max(ink.x + ink.width, logical.x + logical.width);
  int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
  int width = right - left + 2 * kPad, height = bottom - top + 2 * kPad;
  if (width > kMaxSide || height > kMaxSide) {
    log_line("text image: " + std::to_string(width) + "x" + std::to_string(height) + " is too large");
    return out;
  }
  int dx = kPad - left, dy = kPad - top;

  Owned<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  Owned<cairo_t> cr(cairo_create(surface.get()));
  cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
  cairo_move_to(cr.get(), dx, dy);
  pango_cairo_update_layout(cr.get(), layout.get());
  pango_cairo_show_layout(cr.get(), layout.get());
  cairo_surface_flush(surface.get());
  out.unknown_glyphs = pango_layout_get_unknown_glyphs_count(layout.get());

  // Cairo keeps premultiplied, native-endian ARGB words; the game wants straight RGBA bytes.
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  out.bitmap.width = width;
  out.bitmap.height = height;
  out.bitmap.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t word;
      std::memcpy(&word, data + y * stride + x * 4, 4);
      uint32_t a = word >> 24;
      uint8_t* px = &out.bitmap.rgba[(static_cast<size_t>(y) * width + x) * 4];
      for (int k = 0; k < 3; ++k) {
        uint32_t c = (word >> (16 - 8 * k)) & 0xFF;
        px[k] = a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : 0;
      }
      px[3] = static_cast<uint8_t>(a);
    }
  }
  out.origin_x = width / 2;
  out.origin_y = height / 2;

  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    next_code_point(text, i);
    PangoRectangle pos;
    pango_layout_index_to_pos(layout.get(), static_cast<int>(at), &pos);
    out.char_x.push_back(dx + static_cast<int>(std::lround((pos.x + pos.width / 2.0) / PANGO_SCALE)));
  }
  return out;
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
