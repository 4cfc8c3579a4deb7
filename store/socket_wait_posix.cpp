/*
 * Waits with poll on one descriptor, passing the bound as poll's millisecond time-out and mapping
 * its result onto SocketWait.
 */
#include "store/socket_wait.h"

#include <poll.h>

#include <cerrno>

SocketWait WaitForSocket(int socket, bool forWrite, std::chrono::milliseconds bound) {
  pollfd ready{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
  const int events = poll(&ready, 1, static_cast<int>(bound.count()));
  if (events < 0) return errno == EINTR ? SocketWait::kTimedOut : SocketWait::kFailed;
  return events > 0 ? SocketWait::kReady : SocketWait::kTimedOut;
}
