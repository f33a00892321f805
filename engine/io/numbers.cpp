/*
 * Turns text into a double, and a double into the shortest text that reads back the same.
 * parse_real() holds the text against its own grammar before it calls strtod, which would also
 * take leading spaces, a plus sign and hexadecimal. shortest_real_text() finds the digits with
 * snprintf and strtod, then lays them out as fixed or scientific, whichever is shorter.
 */
#include "engine/io/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {
namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a is lowered, so b has to be given in lower case.
bool equals_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != b[i]) return false;
  return true;
}

// What from_chars takes after the sign.
bool decimal_grammar(std::string_view t) {
  size_t i = 0, whole = 0, fraction = 0;
  while (i < t.size() && digit(t[i])) ++i, ++whole;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) ++i, ++fraction;
  }
  // One side of the point may be empty but not both: "5." and ".5" pass, "." does not.
  if (whole + fraction == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && digit(t[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

bool special_grammar(std::string_view t) {
  if (equals_ci(t, "inf") || equals_ci(t, "infinity") || equals_ci(t, "nan")) return true;
  // nan(n-char-sequence)
  if (t.size() < 5 || !equals_ci(t.substr(0, 4), "nan(") || t.back() != ')') return false;
  // The 5 counts "nan(" and the closing bracket: "nan(ab1)" has 8 characters, so 3 are checked.
  for (char c : t.substr(4, t.size() - 5))
    if (!(digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_')) return false;
  return true;
}

}  // namespace

std::optional<double> parse_real(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  if (!decimal_grammar(body) && !special_grammar(body)) return std::nullopt;
  const std::string copy(text);
  // strtod leaves errno alone on success, so an old ERANGE would be taken for its own.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Overflow, and underflow to zero, are out of range; a subnormal result is a value.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
  return value;
}

std::string shortest_real_text(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // The fewest significant digits that read back exactly.
  char sci[40];
  // 17 significant digits are enough for any double, so the loop finds its match there at the
  // latest; 0.1 stops at one digit, with "1e-01".
  int digits = 1;
  for (; digits <= 17; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    if (std::strtod(sci, nullptr) == value) break;
  }
  // sci is "[-]d[.ddd]e±XX": split it into the digit string and the decimal exponent.
  std::string_view s = sci;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t e = s.find('e');
  std::string mantissa;
  for (char c : s.substr(0, e))
    if (c != '.') mantissa += c;
  const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  const std::string sign = negative ? "-" : "";

  std::string scientific = sign + mantissa.substr(0, 1);
  if (mantissa.size() > 1) scientific += "." + mantissa.substr(1);
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += exp_text;

  std::string fixed = sign;
  const int n = static_cast<int>(mantissa.size());
  if (exponent < 0) {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
  } else if (exponent + 1 >= n) {
    // A whole number is written with its exact digits, as printf's %.0f has them, not padded zeros.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed += whole;
  } else {
    // 1234.5 has mantissa 12345 and exponent 3, so four digits go before the point.
    fixed += mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
             mantissa.substr(static_cast<size_t>(exponent + 1));
  }
  // A tie goes to fixed: 0.001 and 1e-03 are both five characters long. 0.00001 comes out as
  // 1e-05.
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace eng
