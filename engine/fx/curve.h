#pragma once
// Animation curves: named assets of one or more channels, each a function from a position 0..1 to a
// value, given by points and interpolated linearly or smoothly between them.
//
// File format (JSON), one file holding any number of curves, found by index or by name:
//   {"curves": [
//     {"name": "firework_move",
//      "channels": [
//        {"name": "x", "interpolation": "smooth", "points": [[0, 0], [0.6, 0.8], [1, 1]]},
//        {"name": "y", "points": [[0, 0], [1, 1]]}]}]}
// Points are [position, value] with positions increasing; "interpolation" is "linear" (the default) or
// "smooth" (a monotone cubic through the points: it never overshoots between two points). Before the
// first point the value is the first point's, after the last the last point's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::fx {

struct CurvePoint {
  float position = 0, value = 0;
};

struct CurveChannel {
  std::string name;
  bool smooth = false;
  std::vector<CurvePoint> points;
  std::vector<float> tangents;  // per point, for smooth channels

  float evaluate(float position) const;
};

struct Curve {
  std::string name;
  std::vector<CurveChannel> channels;

  // 0 for a channel the curve does not have.
  float evaluate(int channel, float position) const;
  int channel_count() const { return static_cast<int>(channels.size()); }
  // "name: 0 x, 1 y", for the debug log.
  std::string describe() const;
};

class CurveLibrary {
 public:
  // Parses curve JSON. On bad input: nullopt and a line-free explanation in *error.
  static std::optional<CurveLibrary> parse(std::string_view json_text, std::string* error);
  // Reads a file by real path; a missing or bad file gives an empty library and a log line.
  static CurveLibrary load(const std::string& path);

  const Curve* get(int index) const;
  const Curve* get(std::string_view name) const;
  int size() const { return static_cast<int>(curves_.size()); }

 private:
  std::vector<Curve> curves_;
};

}  // namespace eng::fx
