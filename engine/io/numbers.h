#pragma once
// Numbers to and from text without the locale, the same on every build: the standard library of the
// web build has no floating-point std::to_chars / std::from_chars, so these stand in for both.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The shortest text that reads back as exactly `value`, in the form std::to_chars(value) gives: fixed
// or scientific, whichever is shorter ("0.5", "1e-05", "1.2345678901234568e+20").
std::string shortest_real_text(double value);

// The whole text as a decimal number, with std::from_chars' rules: an optional '-', digits with an
// optional point and exponent, or inf / infinity / nan; no spaces, no '+', no hexadecimal. Nothing for
// any other text, or a value out of range.
std::optional<double> parse_real(std::string_view text);

}  // namespace eng
