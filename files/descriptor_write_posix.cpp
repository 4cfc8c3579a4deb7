// POSIX: write(2) until every byte is taken.
#include <unistd.h>

#include <cerrno>

#include "base/interruption.h"
#include "files/descriptor_write.h"

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // The batch command's handlers leave out SA_RESTART, so that its own
      // interruption cuts a blocked write short; any other signal does too.
      if (errno == EINTR && !Interrupted()) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
