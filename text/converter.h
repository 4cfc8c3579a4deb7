// The converter behind ConvertEncoding and ConvertEncodingToText
// (text/text.h), which convert_encoding.cpp builds on. Two sources define
// it, and the build picks one: convert.cpp through iconv where the C library
// has it (Linux), convert_tables.cpp through the program's own tables
// (text/gb_codec.h) on Windows. Both give the same bytes and the same
// failures for every input the program converts.
#ifndef RUZIDUZ_TEXT_CONVERTER_H_
#define RUZIDUZ_TEXT_CONVERTER_H_

#include <string>

#include "text/text.h"

// Converts input from one encoding to another into output, all or nothing,
// with the names and failures text/text.h gives ConvertEncoding. On failure
// output is emptied (its storage kept) and this gives false; on success it
// holds exactly the converted bytes, zero bytes included.
bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, ByteSet& output);
bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, std::string& output);

#endif  // RUZIDUZ_TEXT_CONVERTER_H_
