/*
 * Reads a whole number within a range from user text, or fails with a message quoting the text and
 * naming the range.
 */
#include "text/number_range.h"

#include <cstdint>
#include <optional>
#include <string>

#include "text/decimal.h"
#include "text/message_text.h"

Result<int> NumberFromTo(std::string_view text, int min, int max, std::string_view unit) {
  // Nine digits always fit an int.
  const std::optional<std::int64_t> value = DecimalDigits(text, 9);
  if (value && *value >= min && *value <= max) return static_cast<int>(*value);
  // With unit "seconds" the message reads "... is not a number of seconds from 1 to 60"; with no
  // unit, "... is not a number from 1 to 60".
  const std::string of = unit.empty() ? "" : "of " + std::string(unit) + " ";
  return Fail(Quoted(text) + " is not a number " + of + "from " + std::to_string(min) + " to " +
              std::to_string(max));
}
