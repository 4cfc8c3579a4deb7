// A Text's characters in Unicode, and a line of Unicode text as a Text: the
// conversions the window and the batch command share, so that both show the
// same characters for a keyword and take the same bytes for a typed line.
//
// Texts are read as GB18030, a superset of GBK that holds every Unicode
// character: a GBK text converts the same way, and whatever the user types
// or lists (an emoji, a rare character) turns into bytes that convert back to
// the very same characters. GB18030's four-byte characters are two
// GBK-shaped byte pairs, so the text primitives still step over them.
//
// Pure functions; safe to call from any thread.
#ifndef RUZIDUZ_TEXT_UNICODE_TEXT_H_
#define RUZIDUZ_TEXT_UNICODE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

// The UTF-8 of the characters a text shows: GB18030, four-byte forms
// included, and GBK's one-byte euro sign 0x80. Bytes that form no character
// (a lone lead byte, a half cut off by LeftText) each become U+FFFD, and the
// rest of the text still converts. Line breaks and zero bytes pass as
// they are.
std::string ShownUtf8(std::string_view text);

// The GB18030 text of a UTF-8 line, U+0000 dropped (a Text never holds a
// zero byte); every other character converts. nullopt when the bytes are
// not UTF-8: a stray byte, a cut-off sequence, an overlong form or a
// surrogate.
std::optional<Text> TextFromUtf8(std::string_view utf8);

#endif  // RUZIDUZ_TEXT_UNICODE_TEXT_H_
