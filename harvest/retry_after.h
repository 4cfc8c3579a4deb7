// Reading a Retry-After value, as a service sends it with a 429 or 503: a
// number of seconds ("120") or an HTTP-date ("Wed, 21 Oct 2026 07:28:00
// GMT", also the two older forms "Wednesday, 21-Oct-26 07:28:00 GMT" and
// "Wed Oct 21 07:28:00 2026"). Pure functions; thread-safe.
#ifndef RUZIDUZ_HARVEST_RETRY_AFTER_H_
#define RUZIDUZ_HARVEST_RETRY_AFTER_H_

#include <chrono>
#include <optional>
#include <string_view>

// The longest wait a Retry-After is taken for: a larger value, or a date
// further ahead, counts as this much, so no value can overflow a clock.
inline constexpr std::chrono::seconds kLongestRetryAfter = std::chrono::hours(24);

// How long value asks the client to wait, counted from now (the date forms
// are compared with now). A date in the past gives 0. Gives nothing for an
// empty value, a negative or fractional number, an impossible date, or
// anything else that is neither form: the caller then waits as it would
// without the header.
std::optional<std::chrono::milliseconds> ParseRetryAfter(std::string_view value,
                                                         std::chrono::system_clock::time_point now);

#endif  // RUZIDUZ_HARVEST_RETRY_AFTER_H_
