#include "harvest/retry_after.h"

#include <algorithm>
#include <array>

#include "text/ascii_case.h"
#include "text/text_lines.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Exactly `width` digits at the front of s, taken off; nothing otherwise.
std::optional<int> TakeDigits(std::string_view& s, std::size_t width) {
  if (s.size() < width) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    if (!IsAsciiDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  s.remove_prefix(width);
  return value;
}

bool TakeText(std::string_view& s, std::string_view text) {
  if (!s.starts_with(text)) return false;
  s.remove_prefix(text.size());
  return true;
}

// "Jan".."Dec" at the front of s, taken off: 1..12.
std::optional<unsigned> TakeMonth(std::string_view& s) {
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (TakeText(s, kMonths[i])) return static_cast<unsigned>(i + 1);
  }
  return std::nullopt;
}

// "HH:MM:SS" taken off the front of s.
std::optional<seconds> TakeTime(std::string_view& s) {
  const auto hours = TakeDigits(s, 2);
  if (!hours || !TakeText(s, ":")) return std::nullopt;
  const auto minutes = TakeDigits(s, 2);
  if (!minutes || !TakeText(s, ":")) return std::nullopt;
  const auto secs = TakeDigits(s, 2);
  // 60 allows a leap second.
  if (!secs || *hours > 23 || *minutes > 59 || *secs > 60) return std::nullopt;
  return seconds(*hours * 3600 + *minutes * 60 + *secs);
}

std::optional<std::chrono::sys_seconds> MakeDate(int year, unsigned month, int day, seconds time) {
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + time;
}

// The day name up to its end marker (", " in the two comma forms, " " in
// the asctime form); any letters are accepted, since the date alone decides.
bool TakeDayName(std::string_view& s, std::string_view end) {
  const std::size_t at = s.find(end);
  if (at == std::string_view::npos || at == 0) return false;
  for (const char c : s.substr(0, at)) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  s.remove_prefix(at + end.size());
  return true;
}

// IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
std::optional<std::chrono::sys_seconds> FixDate(std::string_view s) {
  if (!TakeDayName(s, ", ")) return std::nullopt;
  const auto day = TakeDigits(s, 2);
  if (!day || !TakeText(s, " ")) return std::nullopt;
  const auto month = TakeMonth(s);
  if (!month || !TakeText(s, " ")) return std::nullopt;
  const auto year = TakeDigits(s, 4);
  if (!year || !TakeText(s, " ")) return std::nullopt;
  const auto time = TakeTime(s);
  if (!time || s != " GMT") return std::nullopt;
  return MakeDate(*year, *month, *day, *time);
}

// RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year is taken in
// 1970..2069.
std::optional<std::chrono::sys_seconds> Rfc850Date(std::string_view s) {
  if (!TakeDayName(s, ", ")) return std::nullopt;
  const auto day = TakeDigits(s, 2);
  if (!day || !TakeText(s, "-")) return std::nullopt;
  const auto month = TakeMonth(s);
  if (!month || !TakeText(s, "-")) return std::nullopt;
  const auto year = TakeDigits(s, 2);
  if (!year || !TakeText(s, " ")) return std::nullopt;
  const auto time = TakeTime(s);
  if (!time || s != " GMT") return std::nullopt;
  return MakeDate(*year < 70 ? 2000 + *year : 1900 + *year, *month, *day, *time);
}

// asctime: "Sun Nov  6 08:49:37 1994", the day padded with a blank.
std::optional<std::chrono::sys_seconds> AscDate(std::string_view s) {
  if (!TakeDayName(s, " ")) return std::nullopt;
  const auto month = TakeMonth(s);
  if (!month || !TakeText(s, " ")) return std::nullopt;
  if (s.starts_with(" ")) s.remove_prefix(1);
  std::optional<int> day = TakeDigits(s, 2);
  if (!day) day = TakeDigits(s, 1);
  if (!day || !TakeText(s, " ")) return std::nullopt;
  const auto time = TakeTime(s);
  if (!time || !TakeText(s, " ")) return std::nullopt;
  const auto year = TakeDigits(s, 4);
  if (!year || !s.empty()) return std::nullopt;
  return MakeDate(*year, *month, *day, *time);
}

}  // namespace

std::optional<milliseconds> ParseRetryAfter(std::string_view value,
                                            std::chrono::system_clock::time_point now) {
  value = TrimBlanks(value);
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), IsAsciiDigit)) {
    // Counted digit by digit and held at the cap, so "99999999999999999999"
    // cannot overflow.
    long long secs = 0;
    for (const char c : value) {
      secs = std::min<long long>(secs * 10 + (c - '0'), kLongestRetryAfter.count());
    }
    return seconds(secs);
  }
  std::optional<std::chrono::sys_seconds> date = FixDate(value);
  if (!date) date = Rfc850Date(value);
  if (!date) date = AscDate(value);
  if (!date) return std::nullopt;
  // In whole seconds: a date as far as the year 9999 would overflow the
  // clock's nanoseconds. A wait is rounded up, so it never ends early.
  const auto nowSeconds = std::chrono::floor<seconds>(now);
  const seconds left = *date - std::chrono::sys_seconds(nowSeconds);
  if (left <= seconds(0)) return milliseconds(0);
  if (left >= kLongestRetryAfter) return kLongestRetryAfter;
  return std::chrono::ceil<milliseconds>(*date - now);
}
