#include "core/rand.h"

#include <random>

namespace game {
namespace {
std::mt19937& gen() {
  static std::mt19937 g(12345);
  return g;
}
unsigned g_reseeds = 0;
}  // namespace

int irandom(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(gen());
}

void randomize() {
  gen().seed(0x9E3779B9u * ++g_reseeds);
}

}  // namespace game
