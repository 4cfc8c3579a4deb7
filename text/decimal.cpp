/*
 * Checks and reads a string of ASCII decimal digits into an int64, and writes a count with commas
 * between groups of three digits.
 */
#include "text/decimal.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace {

// Eighteen nines stay below the int64 maximum, so value * 10 + digit never overflows.
constexpr std::size_t kMostDigits = 18;

}  // namespace

std::optional<std::int64_t> DecimalDigits(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > std::min(maxDigits, kMostDigits)) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  // Inserting from the right keeps the offsets still to come valid: "1234567" gets a comma at 4,
  // then at 1, giving "1,234,567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}
