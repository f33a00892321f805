#include <cstdlib>
#include <cstring>

#include "engine/io/log.h"
#include "engine/services/text_image.h"

// Text through the page's canvas 2D (web/dindolo_lib.js): the browser's fonts and its own layout, which
// shapes every script and runs right-to-left lines right to left. The page hands back one block:
// width, height, right_to_left, n, then n character centres (int32 each), then width * height straight
// RGBA pixels.
extern "C" void* dindolo_js_text_image(const char* text, double font_size, int style, int wrap_width,
                                       const char* family, const char* language, int pad, int max_side);

namespace eng::services {

TextImage CanvasTextRenderer::render(const std::string& text, double font_size, int style, int wrap_width) {
  TextImage out;
  if (text.empty() || !(font_size > 0) || font_size > 1000) return out;
  const ScriptFont font = font_for_text(text);
  out.family = font.family;
  out.language = font.language;
  void* block = dindolo_js_text_image(text.c_str(), font_size, style, wrap_width, font.family.c_str(),
                                      font.language.c_str(), kTextImagePad, kTextImageMaxSide);
  if (!block) {
    log_line("text image: the page could not draw \"" + text + "\"");
    return out;
  }
  int32_t head[4];
  std::memcpy(head, block, sizeof head);
  const int width = head[0], height = head[1], chars = head[3];
  out.right_to_left = head[2] != 0;
  const auto* bytes = static_cast<const uint8_t*>(block);
  out.char_x.resize(static_cast<size_t>(chars));
  std::memcpy(out.char_x.data(), bytes + sizeof head, sizeof(int32_t) * static_cast<size_t>(chars));
  const uint8_t* pixels = bytes + sizeof head + sizeof(int32_t) * static_cast<size_t>(chars);
  out.bitmap.width = width;
  out.bitmap.height = height;
  out.bitmap.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  std::free(block);
  out.origin_x = width / 2;
  out.origin_y = height / 2;
  return out;
}

TextRenderer& system_text_renderer() {
  static CanvasTextRenderer renderer;
  return renderer;
}

}  // namespace eng::services
