/*
 * Loads named animation curves from JSON and evaluates them. load reads a file and hands its text
 * to parse, which checks the structure and works out the tangents of smooth channels, so that
 * evaluation only looks values up and blends them. Evaluation relies on what parse ensures: points
 * in strictly increasing position and, for a smooth channel, one tangent per point.
 */
#include "engine/fx/curve.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/json_in.h"
#include "engine/io/log.h"

namespace eng::fx {
namespace {

// Fritsch-Carlson tangents: a cubic Hermite through the points that keeps each segment monotonic.
std::vector<float> monotone_tangents(const std::vector<CurvePoint>& p) {
  const size_t n = p.size();
  std::vector<float> m(n, 0.0f);
  if (n < 2) return m;
  std::vector<float> d(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    float dx = p[i + 1].position - p[i].position;
    d[i] = dx > 0 ? (p[i + 1].value - p[i].value) / dx : 0;
  }
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  // An inner tangent is the mean of the slopes on both sides, or 0 where they differ in sign or
  // one is flat. Points (0, 0), (0.5, 1), (1, 0) have slopes 2 and -2, so the middle tangent is 0
  // and the curve peaks exactly there.
  for (size_t i = 1; i + 1 < n; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    // A flat segment stays flat only if both of its end tangents are 0.
    if (d[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    float a = m[i] / d[i], b = m[i + 1] / d[i], s = a * a + b * b;
    // Keeping a and b within a circle of radius 3 is enough to make the segment monotonic. Slopes
    // 1 and 9 give tangents 1, 5 and 9; the first segment has s = 26, so its tangents shrink to
    // about 0.59 and 2.94. The next segment then starts from the reduced value.
    if (s > 9) {
      float k = 3 / std::sqrt(s);
      m[i] = k * a * d[i];
      m[i + 1] = k * b * d[i];
    }
  }
  return m;
}

}  // namespace

float CurveChannel::evaluate(float x) const {
  if (points.empty()) return 0;
  if (x <= points.front().position) return points.front().value;
  if (x >= points.back().position) return points.back().value;
  // This finds the first point beyond x, so the segment starts one before it. With points at 0,
  // 0.6 and 1, an x of 0.6 finds index 2, giving i = 1 and t = 0.
  auto it = std::upper_bound(points.begin(), points.end(), x,
                             [](float v, const CurvePoint& p) { return v < p.position; });
  const size_t i = static_cast<size_t>(it - points.begin()) - 1;
  const CurvePoint& a = points[i];
  const CurvePoint& b = points[i + 1];
  const float h = b.position - a.position;
  if (h <= 0) return b.value;
  const float t = (x - a.position) / h;
  if (!smooth) return a.value + (b.value - a.value) * t;
  const float t2 = t * t, t3 = t2 * t;
  // Tangents are slopes per unit of position, so h scales them to the 0..1 range of t. Halfway
  // along, the four weights are 0.5, 0.125, 0.5 and -0.125.
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * h * tangents[i] +
         (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * h * tangents[i + 1];
}

float Curve::evaluate(int channel, float position) const {
  if (channel < 0 || channel >= channel_count()) return 0;
  return channels[channel].evaluate(position);
}

std::string Curve::describe() const {
  std::string out = name + ":";
  for (size_t i = 0; i < channels.size(); ++i)
    out += (i ? ", " : " ") + std::to_string(i) + " " + channels[i].name;
  return out;
}

std::optional<CurveLibrary> CurveLibrary::parse(std::string_view text, std::string* error) {
  // Each failed check leaves through here, so one bad curve rejects the whole text; error may be
  // null.
  auto fail = [&](const std::string& why) -> std::optional<CurveLibrary> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (json_in::too_deep(text)) return fail("nested too deep");
  // The false turns exceptions off, so malformed text comes back as a discarded value.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object() || !root.contains("curves") || !root["curves"].is_array())
    return fail("no \"curves\" list");
  CurveLibrary lib;
  for (const auto& c : root["curves"]) {
    if (!c.is_object() || !c.contains("channels") || !c["channels"].is_array())
      return fail("a curve has no channels");
    Curve curve;
    curve.name = c.value("name", std::string());
    for (const auto& ch : c["channels"]) {
      if (!ch.is_object() || !ch.contains("points") || !ch["points"].is_array() || ch["points"].empty())
        return fail("curve \"" + curve.name + "\": a channel has no points");
      CurveChannel channel;
      channel.name = ch.contains("name") && ch["name"].is_string() ? ch["name"].get<std::string>() : "";
      const std::string interp = ch.contains("interpolation") && ch["interpolation"].is_string()
                                     ? ch["interpolation"].get<std::string>()
                                     : "linear";
      if (interp != "linear" && interp != "smooth")
        return fail("curve \"" + curve.name + "\": unknown interpolation \"" + interp + "\"");
      channel.smooth = interp == "smooth";
      for (const auto& p : ch["points"]) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
          return fail("curve \"" + curve.name + "\": a point is not [position, value]");
        CurvePoint point{p[0].get<float>(), p[1].get<float>()};
        // Positions are compared after conversion to float, so two that round to the same float
        // are refused as well. This keeps zero-width segments out.
        if (!channel.points.empty() && point.position <= channel.points.back().position)
          return fail("curve \"" + curve.name + "\": points are not in increasing position");
        channel.points.push_back(point);
      }
      // Tangents depend on neighbouring points, so they wait until the whole list is read.
      if (channel.smooth) channel.tangents = monotone_tangents(channel.points);
      curve.channels.push_back(std::move(channel));
    }
    lib.curves_.push_back(std::move(curve));
  }
  return lib;
}

CurveLibrary CurveLibrary::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_line("curves " + path + ": cannot read the file");
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  std::string error;
  auto lib = parse(s.str(), &error);
  if (!lib) {
    log_line("curves " + path + ": " + error);
    return {};
  }
  return std::move(*lib);
}

// The pointer refers into the library's own vector, so it must not be used after the library is
// gone.
const Curve* CurveLibrary::get(int index) const {
  return index >= 0 && index < size() ? &curves_[index] : nullptr;
}

// Names are searched in file order and parse accepts duplicates, so the first match wins; a later
// one can still be reached by index.
const Curve* CurveLibrary::get(std::string_view name) const {
  for (const Curve& c : curves_)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace eng::fx
