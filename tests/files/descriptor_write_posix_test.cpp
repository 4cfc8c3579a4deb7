// A write to a pipe that a signal cuts short: with the handler's SA_RESTART
// off, as the batch command installs its own, the write goes on and every
// byte arrives in order, unless the signal was the user's interruption.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "base/interruption.h"
#include "files/descriptor_write.h"

namespace {

std::atomic<int> signalsCaught = 0;

void CountSignal(int) { ++signalsCaught; }

// After a few ticks the write should long have ended: leave instead of
// hanging.
void InterruptOrGiveUp(int) {
  MarkInterrupted();
  if (++signalsCaught > 200) _exit(2);
}

// Installs handler for signal without SA_RESTART, and puts the old one back.
class SignalWithoutRestart {
 public:
  SignalWithoutRestart(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_, &action, &old_);
  }
  ~SignalWithoutRestart() { sigaction(signal_, &old_, nullptr); }

 private:
  int signal_;
  struct sigaction old_ {};
};

// A pipe whose buffer is full, so that the next write blocks before it takes
// a byte; gives how many bytes filled it.
std::size_t FillPipe(int writeEnd) {
  const int flags = fcntl(writeEnd, F_GETFL);
  fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t n; (n = write(writeEnd, chunk.data(), chunk.size())) > 0;) filled += n;
  fcntl(writeEnd, F_SETFL, flags);
  return filled;
}

// Whether thread tid of this process is blocked in write(2) now.
bool BlockedInWrite(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  file >> number;
  return number == SYS_write;
}

// Everything the pipe gives until wanted bytes came, or nothing came for a
// second.
std::string Drain(int readEnd, std::size_t wanted) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < wanted) {
    pollfd ready{readEnd, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) break;
    const ssize_t n = read(readEnd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

template <typename Condition>
bool PollFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(DescriptorWriteTest, ASignalThatCutsTheWriteShortIsNoFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::size_t filled = FillPipe(fds[1]);
  // Longer than the pipe holds, so the rest goes in several writes.
  std::string tail;
  for (int i = 0; tail.size() < 3 * filled; ++i) tail += std::to_string(i) + ",";

  const SignalWithoutRestart usr1(SIGUSR1, CountSignal);
  std::atomic<pid_t> writerTid = 0;
  bool written = false;
  int writeErrno = 0;
  std::thread writer([&] {
    writerTid = static_cast<pid_t>(syscall(SYS_gettid));
    written = WriteWhole(fds[1], tail);
    writeErrno = errno;
  });
  ASSERT_TRUE(PollFor([&] { return writerTid != 0 && BlockedInWrite(writerTid); }));
  const int caughtBefore = signalsCaught;
  pthread_kill(writer.native_handle(), SIGUSR1);
  ASSERT_TRUE(PollFor([&] { return signalsCaught > caughtBefore; }));

  const std::string arrived = Drain(fds[0], filled + tail.size());
  writer.join();
  close(fds[0]);
  close(fds[1]);
  EXPECT_TRUE(written) << std::strerror(writeErrno);
  ASSERT_EQ(arrived.size(), filled + tail.size());
  EXPECT_EQ(arrived.substr(filled), tail);
}

// A write blocked on a full pipe while a timer's signal raises the flag of
// the user's interruption: 0 when it ended with EINTR.
int InterruptedWriteOutcome() {
  int fds[2];
  if (pipe(fds) != 0) return 3;
  FillPipe(fds[1]);
  const SignalWithoutRestart alarm(SIGALRM, InterruptOrGiveUp);
  const itimerval every20ms{{0, 20000}, {0, 20000}};
  setitimer(ITIMER_REAL, &every20ms, nullptr);
  const bool written = WriteWhole(fds[1], "x");
  return !written && errno == EINTR ? 0 : 1;
}

// The flag is never lowered, so the case runs in a child process of its own.
TEST(DescriptorWriteDeathTest, TheUsersInterruptionEndsABlockedWrite) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(InterruptedWriteOutcome()), testing::ExitedWithCode(0), "");
}

}  // namespace
