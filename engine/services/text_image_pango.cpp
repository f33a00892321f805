/*
 * Lays a text out with Pango, draws it in white on a Cairo image surface and converts the pixels
 * to straight RGBA. The layout is measured first, so that the surface can be made just large
 * enough and the drawing shifted to fit inside it. That same shift is applied to the character
 * centres, which keeps them in bitmap pixels. A text that is refused comes back with an empty
 * bitmap, so callers must be ready for a width and height of 0.
 */
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/io/log.h"
#include "engine/services/text_image.h"

namespace eng::services {
namespace {
constexpr int kPad = kTextImagePad;
constexpr int kMaxSide = kTextImageMaxSide;

// One deleter serves every Pango and Cairo type used here, because each needs its own release
// call. unique_ptr does not call it for a null pointer.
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

TextImage PangoTextRenderer::render(const std::string& text, double font_size, int style, int wrap_width) {
  TextImage out;
  // Written as !(font_size > 0) so that NaN is refused along with zero and negative sizes.
  if (text.empty() || !(font_size > 0) || font_size > 1000) return out;
  ScriptFont font = font_for_text(text);
  out.family = font.family;
  out.language = font.language;

  Owned<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_context_set_language(context.get(), pango_language_from_string(font.language.c_str()));
  Owned<PangoLayout> layout(pango_layout_new(context.get()));
  Owned<PangoFontDescription> desc(pango_font_description_from_string(font.family.c_str()));
  // An absolute size is in device units, so the screen's DPI does not scale it.
  pango_font_description_set_absolute_size(desc.get(), font_size * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), style & kTextBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc.get(), style & kTextItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  if (wrap_width > 0) {
    pango_layout_set_width(layout.get(), wrap_width * PANGO_SCALE);
    // Breaks between words, and inside a word only when it does not fit on a line by itself.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout.get(), style & kTextCentred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  PangoLayoutLine* first_line = pango_layout_get_line_readonly(layout.get(), 0);
  out.right_to_left = first_line && first_line->resolved_dir == PANGO_DIRECTION_RTL;

  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  // Ink can reach outside the logical box, as slanted glyphs do, so the union of both is taken.
  // With ink from -1 to 51 and logical from 0 to 50, the width is 52 + 4 = 56 and dx is 3, which
  // puts the leftmost ink at column 2.
  int left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
  int right = std::max(ink.x + ink.width, logical.x + logical.width);
  int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
  int width = right - left + 2 * kPad, height = bottom - top + 2 * kPad;
  // Checked before the surface is created; family, language and direction are already filled in by
  // then.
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
  // Pending drawing must reach the memory before the pixels are read directly.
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
      // Rows are stride bytes apart, which may be more than width * 4.
      std::memcpy(&word, data + y * stride + x * 4, 4);
      uint32_t a = word >> 24;
      uint8_t* px = &out.bitmap.rgba[(static_cast<size_t>(y) * width + x) * 4];
      for (int k = 0; k < 3; ++k) {
        uint32_t c = (word >> (16 - 8 * k)) & 0xFF;
        // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 =
        // 128. Alpha 0 is kept out of the division.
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
    // Pango wants the byte index where the character starts, hence the copy taken before decoding.
    // For right-to-left characters pos.width is negative, and x + width / 2 is still the middle.
    pango_layout_index_to_pos(layout.get(), static_cast<int>(at), &pos);
    out.char_x.push_back(dx + static_cast<int>(std::lround((pos.x + pos.width / 2.0) / PANGO_SCALE)));
  }
  return out;
}

TextRenderer& system_text_renderer() {
  // Built on the first call and shared by all callers; the renderer has no fields, so calls leave
  // nothing behind in it.
  static PangoTextRenderer renderer;
  return renderer;
}

}  // namespace eng::services
