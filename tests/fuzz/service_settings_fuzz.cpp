// The settings-file reader over arbitrary file contents.
//
// Properties: a good file gives only host names that pass the host checks,
// and a failure gives a reason.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harvest/service_settings.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<ServiceSettings> settings =
      ParseServiceSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!settings) {
    FUZZ_CHECK(!settings.reason().empty());
    return 0;
  }
  if (settings->rankHost) FUZZ_CHECK(IsRankHostName(*settings->rankHost));
  if (settings->keywordHost) FUZZ_CHECK(IsKeywordHostName(*settings->keywordHost));
  return 0;
}
