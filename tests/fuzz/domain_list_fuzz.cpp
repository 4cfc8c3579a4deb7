// The batch command's domain-list reader over arbitrary bytes.
//
// Properties: a list that reads gives non-empty domains with no line break
// and no zero byte, each of which goes back to UTF-8; a refused list names a
// line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/domain_list.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<std::vector<Text>> list =
      ParseDomainList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) {
    FUZZ_CHECK(list.reason().rfind("line ", 0) == 0);
    return 0;
  }
  for (const Text& domain : *list) {
    FUZZ_CHECK(!domain.empty());
    FUZZ_CHECK(domain.find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
    const std::string utf8 = DomainUtf8(domain);
    bool valid = false;
    ConvertEncoding(ByteSet(utf8.begin(), utf8.end()), "UTF-8", "UTF-32LE", &valid);
    FUZZ_CHECK(valid);
  }
  return 0;
}
