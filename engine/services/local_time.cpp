/*
 * Converts between wall-clock fields, a 19-character text form and a count of seconds, using
 * integer calendar arithmetic. Adding time goes through that count: the fields become days since
 * 1970-01-01 plus seconds, the offset is added, and the sum is split back into fields, so carries
 * over months and leap days need no code of their own. Only from_time_t consults the time zone.
 */
#include "engine/services/local_time.h"

#include <cstdio>

namespace eng::services {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
long long days_from_civil(int y, int m, int d) {
  // January and February count to the year before, so the leap day falls last in a year that
  // starts in March: 2024-02-29 gives y = 2023 and doy = 337 + 29 - 1 = 365.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

LocalTime from_seconds(long long s) {
  // Rounds towards minus infinity, where plain division would round towards zero. For s = -1 this
  // gives day -1 and rest 86399, which is 1969-12-31T23:59:59; rest stays within 0..86399.
  long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  long long rest = s - days * 86400;
  LocalTime t;
  civil_from_days(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}
}  // namespace

std::optional<LocalTime> LocalTime::parse(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto digits = [&](size_t at, size_t n, int& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  LocalTime t;
  if (!digits(0, 4, t.year) || !digits(5, 2, t.month) || !digits(8, 2, t.day) || !digits(11, 2, t.hour) ||
      !digits(14, 2, t.minute) || !digits(17, 2, t.second))
    return std::nullopt;
  // The month is checked before days_in_month uses it as an index. The hour, minute and second
  // need no lower bound, since digits() accepts no sign.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

LocalTime LocalTime::from_time_t(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string LocalTime::text() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

long long LocalTime::seconds_since_epoch() const {
  return days_from_civil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second;
}

LocalTime LocalTime::plus_days(int days) const {
  // The LL widens the product before it can overflow an int: 30000 days are 2,592,000,000 seconds.
  return plus_seconds(days * 86400LL);
}

LocalTime LocalTime::plus_seconds(long long seconds) const {
  return from_seconds(seconds_since_epoch() + seconds);
}

}  // namespace eng::services
