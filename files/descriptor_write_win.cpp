// Windows: the C library's _write until every byte is taken. No signal cuts
// it short there: the console's Ctrl handler runs on a thread of its own.
#include <io.h>

#include <algorithm>
#include <cstddef>

#include "files/descriptor_write.h"

namespace {

// The C library's calls take at most UINT_MAX bytes at a time.
constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n =
        _write(fd, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), kLargestTransfer)));
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
