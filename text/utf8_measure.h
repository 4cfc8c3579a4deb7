// UTF-8 text measured character by character: where each character ends and
// how many columns it takes on a screen or in a spreadsheet's column, for
// the report's labels and the workbook's column widths alike.
//
// Any bytes are taken: a byte that starts no valid sequence (a stray
// continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF, a sequence cut short) is one character, U+FFFD. Pure functions;
// safe to call from any thread.
#ifndef RUZIDUZ_TEXT_UTF8_MEASURE_H_
#define RUZIDUZ_TEXT_UTF8_MEASURE_H_

#include <cstddef>
#include <string_view>

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character of text: its code point and how many bytes it takes.
struct Utf8Character {
  char32_t code;
  std::size_t length;
};

// The character at pos, which must be inside text.
Utf8Character NextUtf8Character(std::string_view text, std::size_t pos);

// How many columns a character takes: 2 for the CJK and full-width ranges,
// 1 for any other.
std::size_t CharacterColumns(char32_t code);

// How many columns text takes, each character as CharacterColumns counts it.
std::size_t DisplayColumns(std::string_view text);

#endif  // RUZIDUZ_TEXT_UTF8_MEASURE_H_
