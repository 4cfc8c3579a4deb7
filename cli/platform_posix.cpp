// POSIX: sigaction, isatty, the locale's codeset, read/write on
// descriptors.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/command_words.h"
#include "cli/platform.h"
#include "files/descriptor_write.h"

namespace {

void OnInterrupt(int) { MarkInterrupted(); }

std::string SystemReason() { return std::strerror(errno); }

// The failure of what was being done, with errno's reason.
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + SystemReason()); }

// EINTR after an interruption ends the read, as it ends a write
// (files/descriptor_write.h); after any other signal the call is made again.
bool Retry() { return errno == EINTR && !Interrupted(); }

bool ReadAll(int fd, std::string* bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (Retry()) continue;
      return false;
    }
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read or write blocked on a pipe or a terminal returns
  // EINTR, so an interruption is seen at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool TerminalTakesEscapes() { return true; }

bool AsksForHelp(std::string_view) { return false; }

std::string CommandWord(const std::string& arg) { return PosixShellWord(arg); }

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

// A locale object of its own (newlocale), as setlocale(LC_CTYPE, "") would
// choose, read without changing the process's locale, which stays "C" for
// the rest of the program and its threads.
std::string TerminalEncoding() {
  if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  // Not installed: "zh_CN.GBK" or "en_US.UTF-8@euro" still names it.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string name = value;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) break;
    return name.substr(dot + 1, name.find('@', dot) - dot - 1);
  }
  return nl_langinfo(CODESET);
}

Result<std::string> ReadWholeInput(const std::string& path) {
  std::string bytes;
  if (path == "-") {
    if (!ReadAll(STDIN_FILENO, &bytes)) return SystemFailure("cannot read standard input");
    return bytes;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemFailure("cannot open " + path);
  const bool read = ReadAll(fd, &bytes);
  const int readErrno = errno;
  close(fd);
  errno = readErrno;
  if (!read) return SystemFailure("cannot read " + path);
  return bytes;
}

Result<Delivery> WriteStandardOutput(std::string_view bytes) {
  if (WriteWhole(STDOUT_FILENO, bytes)) return Delivery::kWritten;
  if (errno == EPIPE) return Delivery::kReaderGone;
  return SystemFailure("cannot write standard output");
}

void WriteStandardError(std::string_view bytes) { WriteWhole(STDERR_FILENO, bytes); }
