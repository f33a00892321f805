#pragma once
// The game's one random generator. A fixed seed (--seed) makes a run repeat exactly.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { seed_with(seed); }

  void seed_with(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }
  // A new seed from the clock, mixed with how many re-seeds came before, so two re-seeds in one
  // frame still differ and a headless run (simulated clock) repeats.
  void reseed_from_clock(double clock_seconds);

  // A whole number from lo to hi, both included (the ends may come in either order).
  long long irandom(long long lo, long long hi);
  long long irandom(long long hi) { return irandom(0, hi); }
  // A real in [0, x).
  double random(double x);
  double random_range(double lo, double hi) { return lo + random(hi - lo); }

  template <class T>
  const T& choose(const std::vector<T>& items) {
    return items[static_cast<size_t>(irandom(0, static_cast<long long>(items.size()) - 1))];
  }
  // Fisher-Yates from the last index down, each swap partner drawn from 0..i.
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) {
      const auto r = static_cast<size_t>(irandom(0, static_cast<long long>(i) - 1));
      std::swap(items[i - 1], items[r]);
    }
  }

 private:
  std::mt19937_64 gen_;
  std::uint64_t seed_ = 0;
  std::uint64_t reseeds_ = 0;
};

}  // namespace eng
