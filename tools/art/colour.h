// Colours of the house palette and the small colour language the recipes use.
#pragma once

#include <optional>
#include <string>

namespace art {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// Mixes towards white (amount > 0) or towards ink-black (amount < 0); amount in -1..1.
Rgba shade(const Rgba& c, double amount);
Rgba with_alpha(const Rgba& c, double a);

// Parses "coral", "#FF5A5F", "#FF5A5F80", and modifiers "coral+20" (20 % lighter), "coral-15" (darker),
// "ink@0.7" (opacity). Returns nothing for an unknown name or bad syntax.
std::optional<Rgba> parse_colour(const std::string& text);

// The ink of outlines and text.
Rgba ink(double alpha = 1.0);

}  // namespace art
