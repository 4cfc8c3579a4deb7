// Numbers the user gives, read with their range.
#include "text/number_range.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The reason quotes the input with escapes, so "2\n" shows \x0A, and names the range. A non-empty
// unit adds "of <unit>". Leading zeros are accepted ("064" gives 64), and a minus sign makes the
// text fail.
TEST(NumberFromTo, InRangeOrAReasonThatNamesTheRange) {
  static const struct {
    const char* text;
    int min;
    int max;
    const char* unit;
    std::optional<int> value;
    const char* reason;
  } cases[] = {
      {"1", 1, 64, "", 1, ""},
      {"064", 1, 64, "", 64, ""},
      {"0", 0, 20, "", 0, ""},
      {"0", 1, 64, "", std::nullopt, "\"0\" is not a number from 1 to 64"},
      {"65", 1, 64, "", std::nullopt, "\"65\" is not a number from 1 to 64"},
      {"86401", 1, 86400, "seconds", std::nullopt,
       "\"86401\" is not a number of seconds from 1 to 86400"},
      {"1234567890", 0, 2147483647, "", std::nullopt,
       "\"1234567890\" is not a number from 0 to 2147483647"},
      {"-1", 0, 20, "", std::nullopt, "\"-1\" is not a number from 0 to 20"},
      {"", 0, 20, "", std::nullopt, "\"\" is not a number from 0 to 20"},
      {"2\n", 0, 20, "", std::nullopt, "\"2\\x0A\" is not a number from 0 to 20"},
  };
  for (const auto& c : cases) {
    // A Result tests true on success. reason() only streams as a diagnostic when a success was
    // expected and did not come.
    const Result<int> number = NumberFromTo(c.text, c.min, c.max, c.unit);
    if (c.value) {
      ASSERT_TRUE(number) << c.text << ": " << number.reason();
      EXPECT_EQ(*number, *c.value) << c.text;
    } else {
      ASSERT_FALSE(number) << c.text;
      EXPECT_EQ(number.reason(), c.reason) << c.text;
    }
  }
}

}  // namespace
