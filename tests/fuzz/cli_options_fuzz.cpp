// The batch command's option parser over arbitrary command lines. Input: the
// arguments one after another, each ended by a zero byte.
//
// Properties: a line that parses gives values inside their ranges and at most
// one input; a refused line says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::vector<std::string> args;
  for (size_t used = 0; used < size && args.size() < 64;) {
    args.push_back(input.NextText());
    used += args.back().size() + 1;
  }
  const Result<CliOptions> parsed = ParseOptions(args);
  if (!parsed) {
    FUZZ_CHECK(!parsed.reason().empty());
    return 0;
  }
  const CliOptions& options = *parsed;
  FUZZ_CHECK(options.jobs >= 1 && options.jobs <= kMaxJobs);
  FUZZ_CHECK(options.timeoutSeconds >= 1);
  FUZZ_CHECK(!options.input.empty());
  return 0;
}
