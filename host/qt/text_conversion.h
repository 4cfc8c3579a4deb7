// Conversion between the program's GBK Texts and Qt's QStrings, by the rules
// of text/unicode_text.h (Texts read as GB18030), which the batch command
// follows too.
#ifndef RUZIDUZ_HOST_QT_TEXT_CONVERSION_H_
#define RUZIDUZ_HOST_QT_TEXT_CONVERSION_H_

#include <QString>

#include "text/text.h"

// The characters of a GB18030 text; GBK's one-byte euro sign 0x80 is read as
// such too. Bytes that form no character (a lone lead byte, a half cut off by
// LeftText) each become U+FFFD, and the rest of the text still converts.
QString ToQString(const Text& text);

// The GB18030 bytes of a string. U+0000 is dropped, since a Text never holds
// a zero byte; every other character converts.
Text FromQString(const QString& string);

#endif  // RUZIDUZ_HOST_QT_TEXT_CONVERSION_H_
