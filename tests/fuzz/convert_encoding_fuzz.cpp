// ConvertEncoding between UTF-8 and the two Chinese encodings the program
// reads and writes, both ways, over arbitrary bytes (the whole input).
//
// Properties: a failed conversion gives the empty byte set; the empty input
// converts; and whatever converts one way converts back to the same bytes,
// since every character of GBK and GB18030 is a Unicode character and back.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "text/held_converters.h"
#include "text/text.h"

namespace {

// Held for the whole run: see text/held_converters.h.
const bool kConvertersHeld = (HoldConverters({"GBK", "GB18030"}), true);

void CheckRoundTrip(const ByteSet& input, const Text& from, const Text& to) {
  bool converted = true;
  const ByteSet output = ConvertEncoding(input, from, to, &converted);
  if (input.empty()) FUZZ_CHECK(converted);
  if (!converted) {
    FUZZ_CHECK(output.empty());
    return;
  }
  bool back = false;
  const ByteSet again = ConvertEncoding(output, to, from, &back);
  FUZZ_CHECK(back);
  FUZZ_CHECK(again == input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteSet input(data, data + size);
  for (const char* chinese : {"GBK", "GB18030"}) {
    CheckRoundTrip(input, "UTF-8", chinese);
    CheckRoundTrip(input, chinese, "UTF-8");
  }
  return 0;
}
