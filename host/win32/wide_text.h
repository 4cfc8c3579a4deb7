// Conversion between the program's GBK Texts and the UTF-16 strings of the
// W functions, by the rules of text/unicode_text.h (Texts read as GB18030),
// which the Qt backend and the batch command follow too.
#ifndef RUZIDUZ_HOST_WIN32_WIDE_TEXT_H_
#define RUZIDUZ_HOST_WIN32_WIDE_TEXT_H_

#include <string>
#include <string_view>

#include "text/text.h"

// The characters of a GB18030 text; GBK's one-byte euro sign 0x80 is read as
// such too. Bytes that form no character (a lone lead byte, a half cut off by
// LeftText) each become U+FFFD, and the rest of the text still converts.
std::wstring ToWide(const Text& text);

// The UTF-16 form of UTF-8 text; an invalid byte becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

// The GB18030 bytes of a UTF-16 string. U+0000 is dropped, since a Text
// never holds a zero byte; a lone surrogate becomes U+FFFD; every other
// character converts.
Text FromWide(std::wstring_view wide);

#endif  // RUZIDUZ_HOST_WIN32_WIDE_TEXT_H_
