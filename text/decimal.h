// Whole numbers as people type and read them: decimal digits from a command
// line or a settings file, and counts written for a report or a message.
// Pure functions; safe to call from any thread.
#ifndef RUZIDUZ_TEXT_DECIMAL_H_
#define RUZIDUZ_TEXT_DECIMAL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number text writes in ASCII decimal digits, leading zeros allowed:
// nothing else, so no sign, no blank and nothing after the digits ("8x" and
// "+8" are refused, which atoi would take). nullopt for no digit, for
// another byte, and for more than maxDigits digits (at most 18, so the value
// always fits).
std::optional<std::int64_t> DecimalDigits(std::string_view text, std::size_t maxDigits = 18);

// n with a comma between each group of three digits: "12,345".
std::string Grouped(std::size_t n);

#endif  // RUZIDUZ_TEXT_DECIMAL_H_
