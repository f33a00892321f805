#pragma once
// Comparing two pictures of the same size.
#include <algorithm>
#include <cstdlib>

#include "engine/gfx/png.h"

// The largest difference of any channel of any pixel; a large number when the sizes differ.
inline int max_difference(const eng::gfx::Pixels& a, const eng::gfx::Pixels& b) {
  if (a.rgba.size() != b.rgba.size()) return 1 << 20;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst;
}
