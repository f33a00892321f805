#pragma once
// A wall-clock date and time of the device's time zone, as the reminders and the headless clock use it:
// "2026-12-31T15:40:12". Day arithmetic is calendar arithmetic, free of time-zone shifts.
#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace eng::services {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  static std::optional<LocalTime> parse(std::string_view text);  // "YYYY-MM-DDTHH:MM:SS", checked
  static LocalTime from_time_t(std::time_t t);                   // in the local time zone
  std::string text() const;
  LocalTime plus_days(int days) const;
  LocalTime plus_seconds(long long seconds) const;
  long long seconds_since_epoch() const;  // as if the wall clock were UTC; for ordering and differences

  auto operator<=>(const LocalTime&) const = default;
};

}  // namespace eng::services
