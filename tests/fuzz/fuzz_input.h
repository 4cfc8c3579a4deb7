// Helpers for the fuzz targets: reading one input as the arguments of a call,
// and stopping with a message when a property fails.
//
// An input starts with the call's numbers and flags, then holds its texts one
// after another, each ended by a zero byte. A text never holds a zero byte,
// so the separator cannot clash with a text; the last text runs to the end.
// Reads past the end give 0, false and the empty text, so every input, the
// empty one included, is a complete set of arguments.
#ifndef RUZIDUZ_TESTS_FUZZ_FUZZ_INPUT_H_
#define RUZIDUZ_TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // A signed 16-bit number from the next two bytes, low byte first: enough to
  // reach both sides of every position in a text of a few kilobytes.
  int Number() {
    const auto low = static_cast<uint8_t>(Byte());
    const auto high = static_cast<uint8_t>(Byte());
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  }

  // The lowest bit of the next byte.
  bool Flag() { return (Byte() & 1) != 0; }

  // The bytes up to the next zero byte, which is consumed too.
  std::string NextText() {
    const size_t end = rest_.find('\0');
    const std::string text(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return text;
  }

 private:
  char Byte() {
    if (rest_.empty()) return 0;
    const char byte = rest_.front();
    rest_.remove_prefix(1);
    return byte;
  }

  std::string_view rest_;
};

// Stops the run with the failed property's text and place. abort() is what
// libFuzzer and the replay program both report as a failed input.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

#endif  // RUZIDUZ_TESTS_FUZZ_FUZZ_INPUT_H_
