#pragma once
// Wall-clock time for the game. Headless runs use a simulated clock that starts at a fixed local
// date-time and advances exactly 1/60 s per frame; windowed runs read the real local clock.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};

class Clock {
 public:
  static constexpr const char* kDefaultStart = "2026-06-01T10:00:00";

  // Simulated from a local date-time such as "2026-12-30T09:40:12".
  static std::optional<Clock> simulated(std::string_view start);
  static Clock real();

  bool is_simulated() const { return simulated_; }
  // Called once per frame by the frame loop; moves only a simulated clock.
  void advance_frame();
  // Local wall-clock time as seconds since 1970-01-01T00:00:00 local (no time zone arithmetic).
  double local_seconds() const;
  DateTime local() const;
  // "2026-12-30T09:40:12"
  std::string iso() const;

  static std::optional<double> parse_iso(std::string_view text);
  static DateTime split(double local_seconds);
  static std::string format_iso(double local_seconds);

 private:
  bool simulated_ = false;
  double start_ = 0;
  long frames_ = 0;
};

}  // namespace eng
