// ASCII letters and digits: the one place the program tells them and folds
// letter case.
//
// Only A-Z and a-z have case; every other byte, 0x80-0xFF included, folds to
// itself. The <cctype> functions are not used: they consult the C locale,
// which Qt may change, and in some locales they map bytes 0x80-0xFF as well,
// which would change the second bytes of GBK characters. These helpers see
// bytes only and know nothing of characters: a caller that must match only
// where a GBK character begins checks that itself (text/text.h does).
#ifndef RUZIDUZ_TEXT_ASCII_CASE_H_
#define RUZIDUZ_TEXT_ASCII_CASE_H_

#include <cstddef>
#include <string_view>

// 0-9, and nothing else: no locale's digits, no byte 0x80-0xFF.
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A-Z, a-z and 0-9; every other byte, 0x80-0xFF included, is neither.
constexpr bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsAsciiDigit(c);
}

// A-Z to a-z; every other byte unchanged.
constexpr char FoldAsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a-z to A-Z; every other byte unchanged.
constexpr char FoldAsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a and b hold the same bytes once their ASCII letters are folded.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// Whether text begins with start, ASCII case ignored.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start);

// Byte offset of the first occurrence of needle in text at or after offset
// from, ASCII case ignored, at any byte; npos when there is none or from is
// past the end. An empty needle is found at from.
//
// A needle with a byte that has no case ("http://" has ':') is found by
// looking for that byte alone with memchr, which runs through a page many
// times faster than comparing at every byte; the bytes around each place
// found are compared after. A needle of letters only is compared at every
// byte.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                  std::size_t from = 0);

#endif  // RUZIDUZ_TEXT_ASCII_CASE_H_
