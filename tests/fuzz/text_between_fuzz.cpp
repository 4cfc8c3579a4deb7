// TextBetween over arbitrary response lines and markers. Input: flag byte
// (case sensitive), the number startPosition, then the texts source, start
// marker and end marker.
//
// Properties: the markers come back without a quote placeholder, so a second
// call with them gives the same text; a text found stands in the source
// between the two markers; a start marker that is not there gives nothing.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "web/text_between.h"

namespace {

constexpr char kQuotePlaceholder[] = "#\xD2\xFD\xBA\xC5";  // #引号 in GBK

// ASCII letters folded in every byte, second bytes of GBK characters too, as
// the markers are matched when case is ignored.
Text Fold(Text text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const bool caseSensitive = input.Flag();
  const int startPosition = input.Number();
  const Text source = input.NextText();
  Text startMarker = input.NextText();
  Text endMarker = input.NextText();

  const Text between = TextBetween(source, startMarker, endMarker, startPosition, caseSensitive);
  FUZZ_CHECK(FindText(startMarker, kQuotePlaceholder) == -1);
  FUZZ_CHECK(FindText(endMarker, kQuotePlaceholder) == -1);

  Text startAgain = startMarker;
  Text endAgain = endMarker;
  FUZZ_CHECK(TextBetween(source, startAgain, endAgain, startPosition, caseSensitive) == between);
  FUZZ_CHECK(startAgain == startMarker && endAgain == endMarker);

  if (FindText(source, startMarker, startPosition, !caseSensitive) == -1)
    FUZZ_CHECK(between.empty());
  if (!between.empty()) {
    const Text framed = startMarker + between + endMarker;
    FUZZ_CHECK(caseSensitive ? source.find(framed) != Text::npos
                             : Fold(source).find(Fold(framed)) != Text::npos);
  }
  return 0;
}
