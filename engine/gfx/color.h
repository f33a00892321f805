#pragma once
// Colours as the game writes them: RGB triples 0-255, and the 24-bit integer form kept in files
// (red in bits 0-7, green 8-15, blue 16-23; white is 16777215).
#include <cstdint>

namespace eng::gfx {

struct Color {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;

  static constexpr Color from_int(uint32_t packed) {
    return Color{static_cast<uint8_t>(packed & 0xff), static_cast<uint8_t>((packed >> 8) & 0xff),
                 static_cast<uint8_t>((packed >> 16) & 0xff)};
  }
  constexpr uint32_t to_int() const {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
  }
  constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

// Hue, saturation and value each on a 0..255 scale, as the drawing games pick rainbow colours.
Color color_from_hsv(int hue, int saturation, int value);

}  // namespace eng::gfx
