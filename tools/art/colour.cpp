/*
 * Turns the recipes' colour texts into RGBA values between 0 and 1. parse_colour peels a text from
 * the right, first the opacity after '@', then the lighter or darker percentage, and looks up what
 * remains as a hex value or palette name. The base then goes through shade, and its own alpha is
 * multiplied by the requested opacity. Bad input gives an empty optional, not an exception, so
 * callers can name the recipe at fault.
 */
#include "tools/art/colour.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace art {
namespace {

// Reads 0xRRGGBB and ignores higher bits; the result is opaque. 0xFF5A5F becomes about (1.0,
// 0.353, 0.373).
Rgba from_hex(unsigned v) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1.0};
}

struct Named {
  const char* name;
  unsigned hex;
};

// The game's palette; everything else is a tint or shade of these.
constexpr std::array<Named, 13> kPalette{{{"coral", 0xFF5A5F},
                                          {"sunflower", 0xFFC83D},
                                          {"tangerine", 0xFF8C42},
                                          {"lime", 0x8CE071},
                                          {"teal", 0x00A699},
                                          {"sky", 0x3EC1F3},
                                          {"violet", 0x7B61FF},
                                          {"bubblegum", 0xFF8FB1},
                                          {"cream", 0xFFF4E0},
                                          {"ink", 0x2D2A32},
                                          {"digit", 0xCC6600},
                                          {"white", 0xFFFFFF},
                                          {"black", 0x000000}}};

// Length and digits are checked before strtoul, which would otherwise accept signs, blanks or a 0x
// prefix. Eight digits still fit in 32 bits.
std::optional<unsigned> parse_hex(const std::string& s) {
  if (s.size() != 6 && s.size() != 8) return std::nullopt;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 16));
}

std::optional<double> parse_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be consumed, so "20%" or "0.5+20" is no number.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

Rgba shade(const Rgba& c, double amount) {
  amount = std::clamp(amount, -1.0, 1.0);
  // Darkening leans towards the ink rather than pure black so shades stay warm.
  const Rgba target = amount >= 0 ? Rgba{1, 1, 1, 1} : from_hex(0x2D2A32);
  const double t = std::abs(amount);
  // Alpha is carried over unmixed. White at -0.5 lands halfway to the ink: red is 1 + (0.176 - 1)
  // * 0.5 = 0.588.
  return {c.r + (target.r - c.r) * t, c.g + (target.g - c.g) * t, c.b + (target.b - c.b) * t, c.a};
}

Rgba with_alpha(const Rgba& c, double a) { return {c.r, c.g, c.b, a}; }

Rgba ink(double alpha) { return with_alpha(from_hex(0x2D2A32), alpha); }

std::optional<Rgba> parse_colour(const std::string& text) {
  std::string s = text;
  double alpha = 1.0;
  if (auto at = s.find('@'); at != std::string::npos) {
    auto a = parse_number(s.substr(at + 1));
    if (!a || *a < 0 || *a > 1) return std::nullopt;
    alpha = *a;
    s = s.substr(0, at);
  }
  double amount = 0;
  // The search starts at the second character, so a sign needs a base before it. "coral-15" splits
  // at 5 into "coral" and an amount of -0.15. No palette name may therefore contain a hyphen or
  // plus.
  if (auto pos = s.find_first_of("+-", 1); pos != std::string::npos) {
    auto v = parse_number(s.substr(pos + 1));
    if (!v || *v < 0 || *v > 100) return std::nullopt;
    amount = (s[pos] == '+' ? 1 : -1) * *v / 100.0;
    s = s.substr(0, pos);
  }
  std::optional<Rgba> base;
  if (!s.empty() && s[0] == '#') {
    auto hex = parse_hex(s.substr(1));
    if (!hex) return std::nullopt;
    // Nine characters are '#' plus RRGGBBAA. The shift drops the alpha byte for from_hex, and that
    // byte is then set separately: 80 gives 128 / 255, about 0.5.
    if (s.size() == 9) {
      base = from_hex(*hex >> 8);
      base->a = (*hex & 0xFF) / 255.0;
    } else {
      base = from_hex(*hex);
    }
  } else {
    for (const auto& n : kPalette) {
      if (s == n.name) base = from_hex(n.hex);
    }
  }
  if (!base) return std::nullopt;
  Rgba c = shade(*base, amount);
  c.a = base->a * alpha;
  return c;
}

}  // namespace art
