// Runs a fuzz target over every file of the corpus folders named on the
// command line, without libFuzzer: the test build links this in place of
// libFuzzer's own main so that every kept input is checked under the usual
// compiler and sanitizers. A failing input aborts the run; its file name is
// the last line written before the sanitizer's or the property's report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input in a heap block of exactly its size, so that AddressSanitizer
// reports a read one byte past the end as libFuzzer's own buffer would.
void RunOne(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
  const auto input = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), input.get());
  std::fprintf(stderr, "%s\n", file.c_str());
  LLVMFuzzerTestOneInput(input.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // A folder that is missing or empty would make the test pass without
    // checking anything.
    if (error || files.empty()) {
      std::fprintf(stderr, "%s: no corpus files\n", argv[i]);
      return 2;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) RunOne(file);
    std::printf("%s: %zu inputs\n", argv[i], files.size());
  }
  return 0;
}
