// POSIX: sigaction, isatty, the locale's codeset and language, read/write on
// descriptors, mkstemp, fsync and rename.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/command_words.h"
#include "cli/platform.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

std::string SystemReason() { return std::strerror(errno); }

// The failure of what was being done, with errno's reason.
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + SystemReason()); }

// EINTR after an interruption ends the transfer; after any other signal the
// call is made again.
bool Retry() { return errno == EINTR && !Interrupted(); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (Retry()) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions open() would give a new file: 0666 less the umask, which
// can only be read by setting it. Called before any other thread exists.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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

bool Interrupted() { return interrupted != 0; }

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

bool UserReadsChinese(const std::function<const char*(const char*)>& getenv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (!value || !*value) continue;
    // language[_territory][.codeset][@modifier]: the language is "zh"
    // itself, not a prefix ("zha" is Zhuang).
    const std::string_view name = value;
    return name.substr(0, name.find_first_of("_.@")) == "zh";
  }
  return false;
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
  if (WriteAll(STDOUT_FILENO, bytes)) return Delivery::kWritten;
  if (errno == EPIPE) return Delivery::kReaderGone;
  return SystemFailure("cannot write standard output");
}

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

Status ReplacementFile::Create(const std::string& path) {
  path_ = path;
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(path.rfind('/') + 1);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail("cannot write " + path + ": it is a folder");
  if (exists && !S_ISREG(existing.st_mode)) {
    handle_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle_ < 0) return SystemFailure("cannot write " + path);
    direct_ = true;
    return {};
  }
  std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".ruziduz-XXXXXX";
  handle_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (handle_ < 0) return SystemFailure("cannot create a file in " + folder);
  temporaryPath_ = pattern;
  // mkstemp makes the file 0600; the result should look like any file the
  // user writes there, or keep the permissions of the file it replaces.
  const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
  if (fchmod(handle_, mode) != 0) {
    Failure failure = SystemFailure("cannot set the permissions of " + temporaryPath_);
    Discard();
    return failure;
  }
  return {};
}

Status ReplacementFile::Write(std::string_view bytes) {
  if (WriteAll(handle_, bytes)) return {};
  return SystemFailure("cannot write " + path_);
}

Status ReplacementFile::Commit() {
  if (direct_) {
    const int fd = std::exchange(handle_, -1);
    if (close(fd) != 0) return SystemFailure("cannot write " + path_);
    return {};
  }
  // The data must be on the disk before the rename makes it the file, or a
  // crash could leave an empty file under the old name.
  if (fsync(handle_) != 0) {
    Failure failure = SystemFailure("cannot write " + path_);
    Discard();
    return failure;
  }
  const int fd = handle_;
  handle_ = -1;
  if (close(fd) != 0 || rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    Failure failure = SystemFailure("cannot replace " + path_);
    Discard();
    return failure;
  }
  temporaryPath_.clear();
  // The rename itself lives in the folder; failing to flush it leaves the
  // new file in place, so it is not an error.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}
