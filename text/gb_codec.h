// The program's own converter between Unicode and the Chinese encodings,
// without iconv: the converter of text/converter.h on Windows, whose C
// library has no iconv and where Wine lacks code page 54936 (GB18030).
//
// Its tables (text/gb_tables.h) are generated from glibc's iconv, the
// converter the program uses on Linux, and a test checks every one-, two-
// and four-byte sequence and every code point against it: both give the
// same bytes and the same failures. Where glibc would skip a tag character
// (U+E0000-U+E007F) that GBK lacks, this converter fails, as ConvertEncoding
// does on Linux.
//
// Pure functions over constant tables, built on first use; safe to call
// from any thread.
#ifndef RUZIDUZ_TEXT_GB_CODEC_H_
#define RUZIDUZ_TEXT_GB_CODEC_H_

#include <string_view>

// The encodings the program converts between. It reads UTF-8, GBK, GB18030
// and ISO-8859-1, and writes UTF-8, GBK, GB18030 and UTF-32LE.
enum class GbEncoding { kUtf8, kGbk, kGb18030, kLatin1, kUtf32Le };

// Converts input from one encoding to the other into output (a ByteSet or a
// std::string), all or nothing: an invalid or truncated input, a character
// the target lacks, or an encoding this converter does not read (UTF-32LE)
// or write (ISO-8859-1) gives false and leaves output's contents unspecified.
// The empty input gives the empty output.
template <class Buffer>
bool ConvertWithTables(std::string_view input, GbEncoding from, GbEncoding to, Buffer& output);

#endif  // RUZIDUZ_TEXT_GB_CODEC_H_
