// ConvertEncoding and ConvertEncodingToText over the converter the build
// picked (text/converter.h).
#include <algorithm>

#include "text/converter.h"
#include "text/text.h"

ByteSet ConvertEncoding(const ByteSet& input, const Text& from, const Text& to, bool* success) {
  ByteSet output;
  const bool converted = ConvertInto(input, from, to, output);
  if (success) *success = converted;
  return output;
}

bool ConvertEncodingToText(const ByteSet& input, const Text& from, const Text& to, Text& text) {
  if (!ConvertInto(input, from, to, text)) return false;
  // As BytesToText: the text ends before the first zero byte.
  text.resize(std::min(text.size(), text.find('\0')));
  return true;
}
