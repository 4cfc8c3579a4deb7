// A whole number the user gives for a setting or an option, read with its
// range and refused in words that name the range. Pure; safe from any thread.
#ifndef RUZIDUZ_TEXT_NUMBER_RANGE_H_
#define RUZIDUZ_TEXT_NUMBER_RANGE_H_

#include <string_view>

#include "base/result.h"

// The number text writes, as DecimalDigits reads it, when it lies from min
// to max (both at least 0). Fails with "\"TEXT\" is not a number from MIN to
// MAX", or "... is not a number of UNIT from MIN to MAX" when a unit is
// named ("seconds"), TEXT as Quoted shows it.
Result<int> NumberFromTo(std::string_view text, int min, int max, std::string_view unit = "");

#endif  // RUZIDUZ_TEXT_NUMBER_RANGE_H_
