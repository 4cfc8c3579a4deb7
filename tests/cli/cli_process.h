// Runs the built ruziduz-cli (or another program) as a child process, as a
// script would: the arguments, bytes on standard input, an environment, and
// what comes back on standard output and standard error with the exit code.
//
// Plain POSIX (openpty for a terminal); not thread-safe. A child that has not ended after 60 s is
// killed and reported with exit code -1.
#ifndef RUZIDUZ_TESTS_CLI_CLI_PROCESS_H_
#define RUZIDUZ_TESTS_CLI_CLI_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct CliCall {
  std::vector<std::string> args;  // after the program name
  // Another program to run the same way (an absolute path), such as the
  // browser or the Python that read back what the command wrote.
  std::string program = RUZIDUZ_CLI_PATH;
  std::string input;  // standard input, then end of file
  // The child's working folder; "" keeps the test's.
  std::string workingFolder;
  // Set (or, with nullopt, removed) over the test's own environment.
  std::map<std::string, std::optional<std::string>> environment;
  // The largest file the child may write (RLIMIT_FSIZE), with SIGXFSZ
  // ignored so a write past it fails with EFBIG like a full disk.
  std::optional<long> fileSizeLimit;
  // Standard output is a pseudo-terminal, in raw mode so that the bytes come
  // back as written (no LF turned into CR LF), instead of a pipe.
  bool outputToTerminal = false;
  // Standard error is a raw pseudo-terminal, so that the command draws its
  // progress line there.
  bool errorToTerminal = false;
};

struct CliResult {
  int exitCode = -1;  // 128 + N when signal N ended it; -1 when killed for time
  // The child's peak resident memory, looked at every 10 ms while it ran.
  long peakRssKb = 0;
  std::string out;
  std::string err;
};

// A child running ruziduz-cli.
class CliProcess {
 public:
  explicit CliProcess(const CliCall& call);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  void Signal(int signal);
  // Feeds the input and collects the output until standard error, from
  // `from` on, holds text (true), or the child ends or 60 s more pass
  // (false).
  // Gives where text was found in *at when given; Wait gives all the bytes.
  bool AwaitError(const std::string& text, std::size_t from = 0, std::size_t* at = nullptr);
  // What standard error held so far.
  const std::string& ErrorSoFar() const { return result_.err; }
  // Feeds the input, collects the output and waits for the end.
  CliResult Wait();

 private:
  // Feeds and collects until the channels close, until done gives true,
  // or for 60 s; false when time ran out.
  bool Pump(const std::function<bool()>& done);

  pid_t pid_ = -1;
  int stdinFd_ = -1, stdoutFd_ = -1, stderrFd_ = -1;
  std::string input_;
  std::size_t written_ = 0;
  CliResult result_;
};

CliResult RunCli(const CliCall& call);

#endif  // RUZIDUZ_TESTS_CLI_CLI_PROCESS_H_
