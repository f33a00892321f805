// The web build's standard library has no floating-point to_chars / from_chars; the engine's own
// stand-ins must give what the desktop's standard library gives, for every text the game writes or reads.
#include "engine/io/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace eng {
namespace {

// Without a format or precision, to_chars gives the shortest text that reads back to the same
// double, and 64 characters hold the longest of these.
std::string std_shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<double> std_whole(std::string_view t) {
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars stops quietly at the first character it cannot use, so "12abc" would parse as 12.
  // Requiring the end pointer to reach the end of the text turns that into a failure; a value out
  // of range, such as 1e400, fails through the error code.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

TEST(Numbers, ShortestTextMatchesToChars) {
  // Chosen around the change between plain and exponent notation, plus negative zero and the
  // smallest and largest finite doubles.
  std::vector<double> values = {0.5,     0.1,      -0.25,
                                1e-5,    1e-4,     0.001,
                                123.456, 1e15,     1.5e16,
                                1e21,    1e22,     1e-7,
                                2.5e-8,  100.0,    1234567.0,
                                0.3,     2.0 / 3,  1e300,
                                5e-324,  -0.0,     1.7976931348623157e308,
                                4.35,    0.000123, 123456789012345680.0};
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    // Random bits spread over all exponents, which a uniform range would not; infinities and NaNs
    // that turn up are dropped.
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(std::uniform_real_distribution<double>(-1000, 1000)(rng));
    // Rounded and divided by 100, these have at most two decimals, where a digit too many would
    // show at once.
    values.push_back(std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(rng)) / 100);
  }
  for (double v : values) ASSERT_EQ(shortest_real_text(v), std_shortest(v)) << v;
}

TEST(Numbers, ParsingMatchesFromCharsOnWholeTexts) {
  const char* texts[] = {"0",        "-0",   "1",    "1.5",   "-2.25", ".5",       "5.",
                         "1e3",      "1E-3", "1e+3", "inf",   "-INF",  "nan",      "Infinity",
                         "nan(abc)", "1e",   "e3",   "+1",    " 1",    "1 ",       "0x10",
                         "--1",      "1..2", "",     "-",     "1e400", "1e-400",   "4.9e-324",
                         "00012",    "1,5",  "١٢",   "12abc", "nan(",  "NaN(x y)", "1.7976931348623157e308"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const auto ours = parse_real(t), theirs = std_whole(t);
    ASSERT_EQ(ours.has_value(), theirs.has_value());
    // NaN is not equal to itself, so for it the check ends with both sides having accepted the
    // text.
    if (ours && !std::isnan(*ours)) {
      EXPECT_EQ(*ours, *theirs);
    }
  }
  std::mt19937_64 rng(5);
  for (int i = 0; i < 5000; ++i) {
    const double v = std::uniform_real_distribution<double>(-1e9, 1e9)(rng);
    const std::string t = shortest_real_text(v);
    // An empty result compares unequal to any number, so a refused text fails here as well as a
    // wrong value.
    ASSERT_EQ(parse_real(t), v) << t;
  }
}

}  // namespace
}  // namespace eng
