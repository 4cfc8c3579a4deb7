#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);
// How often the child's peak resident memory is looked at.
constexpr int kSampleMs = 10;

// The peak resident memory of a running process (VmHWM), 0 once it has
// ended. Its own, unlike wait4's ru_maxrss, which also counts the forked copy
// of this test program that the exec replaced.
long PeakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The test's environment with the call's changes, as execve takes it.
std::vector<std::string> Environment(const CliCall& call) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : call.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pipe, or with terminal a raw pseudo-terminal: [0] to read, [1] to write;
// both close on exec. False when it cannot be made.
bool MakeOutputChannel(bool terminal, int channel[2]) {
  if (!terminal) return pipe2(channel, O_CLOEXEC) == 0;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&channel[0], &channel[1], nullptr, &raw, nullptr) != 0) return false;
  fcntl(channel[0], F_SETFD, FD_CLOEXEC);
  fcntl(channel[1], F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

CliProcess::CliProcess(const CliCall& call) : input_(call.input) {
  // A child that ends before reading all its input must fail the write to
  // its pipe, not end the test program.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args = {call.program};
  args.insert(args.end(), call.args.begin(), call.args.end());
  std::vector<std::string> environment = Environment(call);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);

  // exec[1] closes when the exec succeeds: from then on the child is the
  // command, not a copy of this program.
  int in[2], out[2], err[2], exec[2];
  if (pipe2(in, O_CLOEXEC) != 0 || !MakeOutputChannel(call.outputToTerminal, out) ||
      !MakeOutputChannel(call.errorToTerminal, err) || pipe2(exec, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes for ruziduz-cli");
  }
  rlimit limit{};
  if (call.fileSizeLimit) {
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*call.fileSizeLimit);
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (!call.workingFolder.empty() && chdir(call.workingFolder.c_str()) != 0) _exit(127);
    if (call.fileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  close(exec[1]);
  char byte;
  while (read(exec[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(exec[0]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
  stderrFd_ = err[0];
  if (pid_ < 0) throw std::runtime_error("cannot start ruziduz-cli");
}

CliProcess::~CliProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseFd(stdinFd_);
  CloseFd(stdoutFd_);
  CloseFd(stderrFd_);
}

void CliProcess::Signal(int signal) { kill(pid_, signal); }

bool CliProcess::Pump(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  if (input_.empty()) CloseFd(stdinFd_);
  while ((stdoutFd_ >= 0 || stderrFd_ >= 0) && !done()) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return false;
    pollfd fds[3] = {{stdinFd_, POLLOUT, 0}, {stdoutFd_, POLLIN, 0}, {stderrFd_, POLLIN, 0}};
    const int ms = std::min<int>(
        kSampleMs, std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
    result_.peakRssKb = std::max(result_.peakRssKb, PeakRssKb(pid_));
    if (poll(fds, 3, ms) < 0 && errno != EINTR) return false;
    if (fds[0].revents) {
      const ssize_t n = write(stdinFd_, input_.data() + written_, input_.size() - written_);
      if (n > 0) written_ += static_cast<std::size_t>(n);
      if (n < 0 || written_ == input_.size()) CloseFd(stdinFd_);
    }
    const struct {
      int& fd;
      std::string& into;
      short events;
    } readers[] = {{stdoutFd_, result_.out, fds[1].revents},
                   {stderrFd_, result_.err, fds[2].revents}};
    for (const auto& r : readers) {
      if (!r.events) continue;
      char buffer[65536];
      const ssize_t n = read(r.fd, buffer, sizeof buffer);
      if (n > 0) {
        r.into.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // a terminal's end reads as EIO
        CloseFd(r.fd);
      }
    }
  }
  return true;
}

bool CliProcess::AwaitError(const std::string& text, std::size_t from, std::size_t* at) {
  std::size_t found = std::string::npos;
  Pump([&] {
    found = result_.err.size() > from ? result_.err.find(text, from) : std::string::npos;
    return found != std::string::npos;
  });
  if (at) *at = found;
  return found != std::string::npos;
}

CliResult CliProcess::Wait() {
  const bool inTime = Pump([] { return false; });
  CloseFd(stdinFd_);
  if (!inTime) kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  CloseFd(stdoutFd_);
  CloseFd(stderrFd_);
  CliResult result = std::move(result_);
  if (!inTime) return result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

CliResult RunCli(const CliCall& call) { return CliProcess(call).Wait(); }
