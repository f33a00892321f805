/*
 * Turns hue, saturation and value into RGB by cutting the hue circle into six sectors and ramping
 * one channel in each.
 */
#include "engine/gfx/color.h"

#include <algorithm>

namespace eng::gfx {

Color color_from_hsv(int hue, int saturation, int value) {
  // Wraps in both directions, so -1 becomes 255 and 256 becomes 0; the sector below then stays
  // within 0..5. Full-strength hue 64 gives h = 1.5, sector 1, and (128, 255, 0).
  hue = ((hue % 256) + 256) % 256;
  const float s = std::clamp(saturation, 0, 255) / 255.0f;
  const float v = std::clamp(value, 0, 255) / 255.0f;
  const float h = hue / 256.0f * 6.0f;
  const int sector = static_cast<int>(h);
  const float f = h - sector;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  float r = v, g = t, b = p;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  auto to8 = [](float c) { return static_cast<uint8_t>(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f)); };
  return Color{to8(r), to8(g), to8(b)};
}

}  // namespace eng::gfx
