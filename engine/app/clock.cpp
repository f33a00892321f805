/*
 * Keeps local wall-clock time as plain seconds and converts it to and from date fields. Local
 * fields go through the UTC functions timegm and gmtime_r, so the conversions apply no zone
 * offset. Simulated and real clocks both answer through local_seconds, which local and iso build
 * on.
 */
#include "engine/app/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/app/entity.h"

namespace eng {

std::optional<double> Clock::parse_iso(std::string_view text) {
  int y, mo, d, h, mi, s;
  char tail;
  const std::string t(text);
  // The tail catches trailing text: a closing Z makes seven conversions instead of six, and the
  // text is refused.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  const std::time_t v = timegm(&tm);
  // timegm normalises 31 February into March: refuse dates that do not exist.
  std::tm back{};
  gmtime_r(&v, &back);
  if (back.tm_mday != d || back.tm_mon != mo - 1) return std::nullopt;
  return static_cast<double>(v);
}

DateTime Clock::split(double local_seconds) {
  // Rounds down so times before 1970 split correctly: -0.5 becomes -1, which is 23:59:59 of the
  // day before.
  const auto v = static_cast<std::time_t>(std::floor(local_seconds));
  std::tm tm{};
  gmtime_r(&v, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

std::string Clock::format_iso(double local_seconds) {
  const DateTime t = split(local_seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::optional<Clock> Clock::simulated(std::string_view start) {
  auto v = parse_iso(start);
  if (!v) return std::nullopt;
  Clock c;
  c.simulated_ = true;
  c.start_ = *v;
  return c;
}

Clock Clock::real() { return Clock(); }

void Clock::advance_frame() {
  if (simulated_) ++frames_;
}

double Clock::local_seconds() const {
  // Derived from the frame count, not summed, so no rounding error builds up: 90 frames at 60 a
  // second add 1.5 s.
  if (simulated_) return start_ + static_cast<double>(frames_) / kFps;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return static_cast<double>(timegm(&tm)) + ts.tv_nsec / 1e9;
}

DateTime Clock::local() const { return split(local_seconds()); }
std::string Clock::iso() const { return format_iso(local_seconds()); }

}  // namespace eng
