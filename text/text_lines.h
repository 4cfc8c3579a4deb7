// Lines and blanks of settings-style text (the settings file, a proxy list,
// header values): LF ends a line, and a CR just before it is part of the
// break (files written on Windows); blanks are space and tab only.
#ifndef RUZIDUZ_TEXT_TEXT_LINES_H_
#define RUZIDUZ_TEXT_TEXT_LINES_H_

#include <string_view>

// The next line of contents without its break, and contents moved past it;
// the last line needs no break. A lone CR stays in the line. Call while
// contents is not empty.
std::string_view TakeLine(std::string_view& contents);

// contents without the UTF-8 byte-order mark that Windows editors such as
// Notepad put before a file's first line; contents as it is when none.
std::string_view WithoutByteOrderMark(std::string_view contents);

// s without the spaces and tabs around it. A stray CR or other control byte
// stays, so that a value holding one is refused rather than silently mended.
std::string_view TrimBlanks(std::string_view s);

#endif  // RUZIDUZ_TEXT_TEXT_LINES_H_
