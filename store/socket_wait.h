// Waiting for a database connection's socket to take a write or give a
// read, with a bound: the one call of the store that each system spells its
// own way, in a file of its own a system (socket_wait_posix.cpp: poll).
#ifndef RUZIDUZ_STORE_SOCKET_WAIT_H_
#define RUZIDUZ_STORE_SOCKET_WAIT_H_

#include <chrono>

enum class SocketWait { kReady, kTimedOut, kFailed };

// Waits at most bound for socket (as libpq's PQsocket gives it) to be
// readable, or writable with forWrite. kTimedOut also when a signal cut the
// wait short; kFailed when the wait itself failed.
SocketWait WaitForSocket(int socket, bool forWrite, std::chrono::milliseconds bound);

#endif  // RUZIDUZ_STORE_SOCKET_WAIT_H_
