// The conversions between the program's texts and the wire, over arbitrary
// bytes: the whole input as an address and as a response header line, and
// the input without its zero bytes as a text to send.
//
// Properties:
// - PercentEncodeUrl leaves the scheme and authority alone, leaves no byte
//   after them that cannot stand in an address, only adds escapes (decoding
//   both sides gives the same bytes) and encodes nothing twice.
// - WireToText loses no byte but zero bytes, and sending its text back gives
//   the line again: the same bytes for UTF-8 that GB18030 can hold, the UTF-8
//   of each byte read as ISO-8859-1 otherwise.
// - The characters of a text TextToWire converts come back from WireToText.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "text/held_converters.h"
#include "web/wire_text.h"

namespace {

// Held for the whole run: see text/held_converters.h.
const bool kConvertersHeld = (HoldConverters({"GBK", "GB18030", "ISO-8859-1"}), true);

bool MayStandInAddress(unsigned char byte) {
  return byte > 0x20 && byte < 0x7F && byte != '"' && byte != '<' && byte != '>';
}

// Length of the scheme and authority: a scheme is what comes before the
// first "://" when no '/', '?' or '#' does (those would put the "://" in a
// path or query), and the authority runs to the first '/', '?' or '#' after.
size_t AuthorityEnd(const std::string& url) {
  const size_t firstMark = url.find_first_of("/?#");
  const size_t schemeEnd = url.find("://");
  const size_t authority = schemeEnd < firstMark ? schemeEnd + 3 : 0;
  return std::min(url.find_first_of("/?#", authority), url.size());
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

void CheckPercentEncode(const std::string& url) {
  const std::string encoded = PercentEncodeUrl(url);
  const size_t kept = AuthorityEnd(url);
  FUZZ_CHECK(encoded.compare(0, kept, url, 0, kept) == 0);
  for (size_t i = kept; i < encoded.size(); ++i) {
    FUZZ_CHECK(MayStandInAddress(static_cast<unsigned char>(encoded[i])));
  }
  FUZZ_CHECK(PercentDecode(encoded) == PercentDecode(url));
  FUZZ_CHECK(PercentEncodeUrl(encoded) == encoded);
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

void CheckWireToText(const std::string& line, const std::string& withoutZeros) {
  const Text text = WireToText(line);
  FUZZ_CHECK(text.find('\0') == Text::npos);
  bool utf8 = false;
  ConvertEncoding(TextToBytes(withoutZeros), "UTF-8", "GB18030", &utf8);
  FUZZ_CHECK(TextToWire(text) == (utf8 ? withoutZeros : Latin1ToUtf8(withoutZeros)));
}

// The text read back may differ in bytes where two encodings share a
// character (GB18030's euro sign A2 E3 comes back as GBK's 80), so the
// characters are compared, on the wire.
void CheckTextToWire(const Text& text) {
  const std::optional<std::string> wire = TextToWire(text);
  if (wire) FUZZ_CHECK(TextToWire(WireToText(*wire)) == wire);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string withoutZeros = bytes;
  std::erase(withoutZeros, '\0');
  CheckPercentEncode(bytes);
  CheckWireToText(bytes, withoutZeros);
  CheckTextToWire(withoutZeros);
  return 0;
}
