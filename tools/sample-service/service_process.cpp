/*
 * Runs the sample service binary as a child whose stdout goes into a pipe. The child's first line
 * gives the port, and Stop or the destructor ends and reaps the child. With a log, the child gets
 * a temporary file by path. LogLines rereads it on each call, and ParseLogLine turns each
 * tab-separated, escaped line into a LoggedRequest.
 */
#include "tools/sample-service/service_process.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "text/ascii_case.h"

namespace {

constexpr char kListeningPrefix[] = "listening on 127.0.0.1:";
// Applies to each byte, not to the whole line: every poll in ReadFirstLine may wait this long.
constexpr int kStartTimeoutMs = 10000;

// Reads the child's first output line; gives "" when none arrives in time.
std::string ReadFirstLine(int fd) {
  std::string line;
  pollfd p{fd, POLLIN, 0};
  // Reading one byte at a time leaves nothing past the newline taken from the pipe; end of file or
  // a read error also gives "".
  while (line.empty() || line.back() != '\n') {
    if (poll(&p, 1, kStartTimeoutMs) <= 0) return "";
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    line += c;
  }
  line.pop_back();
  return line;
}

// Undoes the log's escapes: \\ \t \r \n and \xHH.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text is kept as it is.
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
    if (e == 't') {
      out += '\t';
    } else if (e == 'r') {
      out += '\r';
    } else if (e == 'n') {
      out += '\n';
    } else if (e == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += e;
    }
  }
  return out;
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // At the last field tab is npos and substr takes the rest; "a\tb\t" splits into "a", "b" and
    // an empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string LoggedRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : headers) {
    if (!EqualIgnoringAsciiCase(n, name)) continue;
    const std::size_t first = v.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return v.substr(first, v.find_last_not_of(" \t") + 1 - first);
  }
  return "";
}

bool LoggedRequest::HasHeader(const std::string& name) const {
  for (const auto& h : headers)
    if (EqualIgnoringAsciiCase(h.first, name)) return true;
  return false;
}

LoggedRequest ParseLogLine(const std::string& line) {
  std::vector<std::string> fields = SplitAtTabs(line);
  LoggedRequest r;
  // A line with no tab leaves method empty, which is how a line not in the log's format shows.
  if (fields.size() < 2) return r;
  r.method = Unescape(fields[0]);
  r.target = Unescape(fields[1]);
  for (std::size_t i = 2; i < fields.size(); ++i) {
    // A header line as received: the name ends at the first colon (names are
    // HTTP tokens, which hold none); a line without one is all name.
    std::string raw = Unescape(fields[i]);
    std::size_t colon = raw.find(':');
    if (colon == std::string::npos) {
      r.headers.emplace_back(raw, "");
    } else {
      r.headers.emplace_back(raw.substr(0, colon), raw.substr(colon + 1));
    }
  }
  return r;
}

SampleService::SampleService(Options options) {
  if (options.log) {
    const char* dir = std::getenv("TMPDIR");
    // mkstemps replaces the X's and keeps the last 4 characters, ".log", fixed.
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/sample-service-XXXXXX.log";
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) throw std::runtime_error("cannot create a log file for the sample service");
    // Only the name is kept; it is passed to the child as --log.
    close(fd);
    logPath_ = pattern;
  }
  std::string binary = RUZIDUZ_SAMPLE_SERVICE_PATH;
  std::vector<std::string> args = {binary, "--port", "0"};
  if (!logPath_.empty()) {
    args.push_back("--log");
    args.push_back(logPath_);
  }
  if (options.delayMs > 0) {
    args.push_back("--delay-ms");
    args.push_back(std::to_string(options.delayMs));
  }
  if (options.limit > 0) {
    args.push_back("--limit");
    args.push_back(std::to_string(options.limit));
  }
  if (options.flaky > 0) {
    args.push_back("--flaky");
    args.push_back(std::to_string(options.flaky));
  }
  if (options.threads > 0) {
    args.push_back("--threads");
    args.push_back(std::to_string(options.threads));
  }
  std::vector<char*> argv;
  // The pointers point into args, which stays alive through fork and execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("cannot create a pipe for the sample service");
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent ended before prctl took effect no death signal would come, so the child checks
    // that its parent is still the same.
    if (getppid() != parent) _exit(127);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The write end is closed here so that a child exiting before its listening line gives end of
  // file instead of waiting out the timeout.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start the sample service");
  }
  pid_ = pid;
  stdoutFd_ = pipeFds[0];

  std::string line = ReadFirstLine(stdoutFd_);
  if (line.rfind(kListeningPrefix, 0) == 0)
    port_ = std::atoi(line.c_str() + sizeof kListeningPrefix - 1);
  if (port_ <= 0) {
    // A constructor that throws runs no destructor, so the child is stopped here.
    Stop();
    throw std::runtime_error("sample service did not start (" + binary + "): first line \"" + line +
                             "\"");
  }
}

SampleService::~SampleService() {
  Stop();
  // The log file is removed only after Stop has reaped the child.
  if (!logPath_.empty()) unlink(logPath_.c_str());
}

std::string SampleService::proxyUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> SampleService::LogLines() const {
  std::vector<std::string> lines;
  if (logPath_.empty()) return lines;
  std::ifstream in(logPath_, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<LoggedRequest> SampleService::Requests() const {
  std::vector<LoggedRequest> requests;
  for (const auto& line : LogLines()) requests.push_back(ParseLogLine(line));
  return requests;
}

int SampleService::Stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by SIGTERM (15) gives 143; one that exited with 3 gives 3.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // With pid_ at -1 a later call skips kill and waitpid and returns the stored status.
    pid_ = -1;
  }
  if (stdoutFd_ >= 0) {
    close(stdoutFd_);
    stdoutFd_ = -1;
  }
  return exitStatus_;
}
