// Decimal digits as users type them, and counts as reports write them.
#include "text/decimal.h"

#include <gtest/gtest.h>

namespace {

// Only ASCII digits count, with no sign, blank or point. Leading zeros are fine ("08" gives 8),
// and maxDigits caps the count. Nineteen digits are refused whatever maxDigits is, so at most 18
// digits are read, and 18 nines fit in int64.
TEST(DecimalDigits, AcceptsDigitsOnly) {
  static const struct {
    const char* text;
    std::size_t maxDigits;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 18, 0},
      {"08", 18, 8},
      {"123456789", 9, 123456789},
      {"999999999999999999", 18, 999999999999999999},
      {"1234567890", 9, std::nullopt},            // more digits than allowed
      {"9999999999999999999", 99, std::nullopt},  // 19 digits never fit
      {"", 18, std::nullopt},
      {"+8", 18, std::nullopt},
      {"-1", 18, std::nullopt},
      {" 8", 18, std::nullopt},
      {"8 ", 18, std::nullopt},
      {"8x", 18, std::nullopt},
      {"1.5", 18, std::nullopt},
      {"\xD9\xA3", 18, std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalDigits(c.text, c.maxDigits), c.value) << "\"" << c.text << "\"";
  }
}

// Commas go every three digits from the right, and values below 1000 get none: 1234567 gives
// 1,234,567.
TEST(Grouped, CommasBetweenGroupsOfThree) {
  static const struct {
    std::size_t n;
    const char* text;
  } cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  for (const auto& c : cases) EXPECT_EQ(Grouped(c.n), c.text) << c.n;
}

}  // namespace
