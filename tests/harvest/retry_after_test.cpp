// Retry-After values: seconds, HTTP dates, and the values refused.
#include "harvest/retry_after.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ParseRetryAfter, SecondsDatesAndRefusedValues) {
  // Sun, 06 Nov 1994 08:49:37 GMT
  const auto now = std::chrono::system_clock::time_point(seconds(784111777));
  static const struct {
    const char* value;
    std::optional<milliseconds> wait;
  } cases[] = {
      {"120", seconds(120)},
      {"0", seconds(0)},
      {" 7 ", seconds(7)},
      {"00010", seconds(10)},
      {"86400", seconds(86400)},
      {"86401", seconds(86400)},  // held at the cap
      {"99999999999999999999999999", seconds(86400)},
      {"Sun, 06 Nov 1994 08:49:47 GMT", seconds(10)},
      {"Sunday, 06-Nov-94 08:50:37 GMT", seconds(60)},
      {"Sun Nov  6 08:51:37 1994", seconds(120)},
      {"Sun, 06 Nov 1994 08:49:00 GMT", seconds(0)},  // in the past
      {"Thu, 01 Jan 1970 00:00:00 GMT", seconds(0)},
      {"Fri, 31 Dec 9999 23:59:59 GMT", seconds(86400)},  // absurdly far
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"5 s", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},  // no such day
      {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"06 Nov 1994 08:49:37 GMT", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRetryAfter(c.value, now), c.wait) << c.value;
}

}  // namespace
