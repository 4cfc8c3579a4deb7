// The settings-file reader over arbitrary file contents.
//
// Properties: a good file gives only host names that pass the host checks; a
// bad file gives no host at all, never part of one file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harvest/service_settings.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ServiceSettings settings =
      ParseServiceSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!settings.error.empty()) {
    FUZZ_CHECK(!settings.rankHost && !settings.keywordHost);
    return 0;
  }
  if (settings.rankHost) FUZZ_CHECK(IsRankHostName(*settings.rankHost));
  if (settings.keywordHost) FUZZ_CHECK(IsKeywordHostName(*settings.keywordHost));
  return 0;
}
