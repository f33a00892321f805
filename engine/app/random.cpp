/*
 * Draws whole numbers and reals from one shared Mersenne Twister, so a seed fixes the sequence,
 * and an added or reordered draw changes what later calls return.
 */
#include "engine/app/random.h"

#include <cmath>

namespace eng {
namespace {
std::uint64_t mix(std::uint64_t z) {
  // splitmix64 finaliser: nearby inputs give unrelated seeds.
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::seed_with(std::uint64_t seed) {
  seed_ = seed;
  gen_.seed(seed);
}

void Random::reseed_from_clock(double clock_seconds) {
  const auto millis = static_cast<std::uint64_t>(std::llround(clock_seconds * 1000.0));
  seed_with(mix(millis ^ mix(++reseeds_)));
}

long long Random::irandom(long long lo, long long hi) {
  if (lo > hi) std::swap(lo, hi);
  const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
  if (span == 0) return static_cast<long long>(gen_());  // the full 64-bit range
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  // For a die, 1 to 6, span is 6 and limit is a multiple of 6, so v % 6 favours no remainder.
  do v = gen_();
  while (v >= limit);
  return lo + static_cast<long long>(v % span);
}

double Random::random(double x) {
  // The top 53 bits fill a double's precision, so unit runs from 0 to 1 - 2^-53.
  const double unit = static_cast<double>(gen_() >> 11) * 0x1.0p-53;
  return unit * x;
}

}  // namespace eng
