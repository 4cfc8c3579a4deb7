// The settings-file reader over arbitrary file contents.
//
// Properties: a good file gives only host names that pass the host checks
// and fetch settings within their ranges, and a failure gives a reason.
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
  FUZZ_CHECK(IsRankHostName(settings->hosts.rankHost));
  FUZZ_CHECK(IsKeywordHostName(settings->hosts.keywordHost));
  FUZZ_CHECK(settings->fetch.retries >= 0 && settings->fetch.retries <= kMaxRetries);
  FUZZ_CHECK(settings->fetch.retryMaxTimeSeconds >= 1);
  return 0;
}
