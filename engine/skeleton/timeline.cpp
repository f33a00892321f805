#include <algorithm>

#include "engine/skeleton/skeleton_data.h"

namespace eng::skeleton {
namespace {

// Value of a cubic bezier segment at time t: solve X(u) = t by bisection (X is monotonic once the
// control times are kept inside the segment), then return Y(u).
float bezier_at(float t, float t1, float v1, float cx1, float cy1, float cx2, float cy2, float t2, float v2) {
  cx1 = std::clamp(cx1, t1, t2);
  cx2 = std::clamp(cx2, t1, t2);
  float lo = 0, hi = 1, u = 0.5f;
  auto x_at = [&](float s) {
    float r = 1 - s;
    return r * r * r * t1 + 3 * r * r * s * cx1 + 3 * r * s * s * cx2 + s * s * s * t2;
  };
  for (int i = 0; i < 24; ++i) {
    u = 0.5f * (lo + hi);
    if (x_at(u) < t)
      lo = u;
    else
      hi = u;
  }
  u = 0.5f * (lo + hi);
  float r = 1 - u;
  return r * r * r * v1 + 3 * r * r * u * cy1 + 3 * r * u * u * cy2 + u * u * u * v2;
}

}  // namespace

bool CurveTimeline::sample(float time, float* out) const {
  if (times.empty() || time < times.front()) return false;
  const size_t last = times.size() - 1;
  size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  const float* a = &values[i * stride];
  if (i >= last || curves[i] == CurveType::stepped) {
    std::copy(a, a + stride, out);
    return true;
  }
  const float* b = &values[(i + 1) * stride];
  const float t1 = times[i], t2 = times[i + 1];
  if (curves[i] == CurveType::linear) {
    float p = t2 > t1 ? (time - t1) / (t2 - t1) : 1.0f;
    for (int v = 0; v < stride; ++v) out[v] = a[v] + (b[v] - a[v]) * p;
    return true;
  }
  for (int v = 0; v < stride; ++v) {
    const float* c = &beziers[(i * stride + v) * 4];
    out[v] = bezier_at(time, t1, a[v], c[0], c[1], c[2], c[3], t2, b[v]);
  }
  return true;
}

}  // namespace eng::skeleton
