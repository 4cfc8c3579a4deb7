#include "text/decimal.h"

#include "text/message_text.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace {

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
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

Result<int> NumberFromTo(std::string_view text, int min, int max, std::string_view unit) {
  // Nine digits always fit an int.
  const std::optional<std::int64_t> value = DecimalDigits(text, 9);
  if (value && *value >= min && *value <= max) return static_cast<int>(*value);
  const std::string of = unit.empty() ? "" : "of " + std::string(unit) + " ";
  return Fail(Quoted(text) + " is not a number " + of + "from " + std::to_string(min) + " to " +
              std::to_string(max));
}
