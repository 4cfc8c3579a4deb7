// Windows: the console's Ctrl handler, the C library's descriptors in binary
// mode, the user's display language, and a replacement written beside the
// file, flushed and moved over it with MoveFileExW. Names are UTF-8
// (text/utf8_path.h) and go to the wide calls.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "cli/command_words.h"
#include "cli/platform.h"
#include "text/utf8_path.h"

namespace {

std::atomic<bool> interrupted = false;

// Ctrl-C, Ctrl-Break and closing the console window: the handler runs on a
// thread of its own, so it only sets the flag. Returning TRUE keeps the
// process alive for its own clean-up (Windows ends it anyway a few seconds
// after a close).
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      interrupted = true;
      return TRUE;
    default:
      return FALSE;
  }
}

std::string SystemReason() { return std::strerror(errno); }

// The system's words for a Win32 error code, without the closing period and
// line break.
std::string Win32Reason(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

// The failure of what was being done, with errno's reason.
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + SystemReason()); }

// The C library's calls take at most UINT_MAX bytes at a time.
constexpr std::size_t kLargestTransfer = 1u << 30;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n =
        _write(fd, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), kLargestTransfer)));
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, std::string* bytes) {
  char buffer[65536];
  for (;;) {
    if (Interrupted()) {
      errno = EINTR;
      return false;
    }
    const int n = _read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    // A pipe whose writer has gone reads as its end.
    if (n < 0) return errno == EPIPE;
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
}

std::wstring Wide(const std::string& utf8) { return Utf8Path(utf8).wstring(); }

// The part of path up to and including its last separator ("" for a bare
// name), and the folder that names for a message.
std::string FolderPrefix(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

std::string FolderName(const std::string& path) {
  const std::string prefix = FolderPrefix(path);
  if (prefix.empty()) return ".";
  // A root ("/", "C:\") keeps its separator.
  if (prefix.size() == 1 || prefix[prefix.size() - 2] == ':') return prefix;
  return prefix.substr(0, prefix.size() - 1);
}

// Six random letters and digits for a temporary file's name.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(random)];
  return suffix;
}

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Text mode would write every LF as CR LF and read CR LF as LF: the bytes
  // the command writes and reads are the same as on Linux.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool Interrupted() { return interrupted; }

bool IsTerminal(StandardStream stream) {
  // GetConsoleMode succeeds for a console alone; _isatty would also take the
  // NUL device for one.
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::string TerminalEncoding() {
  const UINT page = GetConsoleOutputCP();
  return page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(page);
}

bool TerminalTakesEscapes() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// The display language, not the locale's formats: a user in China may keep
// English menus with Chinese dates, and reads what the menus speak.
bool UserReadsChinese(const std::function<const char*(const char*)>&) {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

bool AsksForHelp(std::string_view arg) { return arg == "/?"; }

std::string CommandWord(const std::string& arg) { return CmdWord(arg); }

Result<std::string> ReadWholeInput(const std::string& path) {
  std::string bytes;
  if (path == "-") {
    if (!ReadAll(_fileno(stdin), &bytes)) return SystemFailure("cannot read standard input");
    return bytes;
  }
  const int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return SystemFailure("cannot open " + path);
  const bool read = ReadAll(fd, &bytes);
  const int readErrno = errno;
  _close(fd);
  errno = readErrno;
  if (!read) return SystemFailure("cannot read " + path);
  return bytes;
}

Result<Delivery> WriteStandardOutput(std::string_view bytes) {
  if (WriteAll(_fileno(stdout), bytes)) return Delivery::kWritten;
  // The reader of the pipe has gone (`ruziduz-cli | more` ended).
  if (errno == EPIPE) return Delivery::kReaderGone;
  return SystemFailure("cannot write standard output");
}

void WriteStandardError(std::string_view bytes) { WriteAll(_fileno(stderr), bytes); }

Status ReplacementFile::Create(const std::string& path) {
  path_ = path;
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Fail("cannot write " + path + ": it is a folder");
  }
  if (exists) {
    // A device (NUL, CON, a named pipe) is written in place.
    const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
      handle_ = fd;
      direct_ = true;
      return {};
    }
    if (fd >= 0) _close(fd);
  }
  const std::string name = path.substr(FolderPrefix(path).size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = FolderPrefix(path) + "." + name + ".ruziduz-" + RandomSuffix();
    handle_ =
        _wsopen(Wide(temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (handle_ >= 0) {
      temporaryPath_ = temporary;
      return {};
    }
    if (errno != EEXIST) break;
  }
  return SystemFailure("cannot create a file in " + FolderName(path));
}

Status ReplacementFile::Write(std::string_view bytes) {
  if (WriteAll(handle_, bytes)) return {};
  return SystemFailure("cannot write " + path_);
}

Status ReplacementFile::Commit() {
  if (direct_) {
    const int fd = std::exchange(handle_, -1);
    if (_close(fd) != 0) return SystemFailure("cannot write " + path_);
    return {};
  }
  // The data must be on the disk before the move makes it the file, or a
  // crash could leave an empty file under the old name.
  if (_commit(handle_) != 0) {
    Failure failure = SystemFailure("cannot write " + path_);
    Discard();
    return failure;
  }
  const int fd = std::exchange(handle_, -1);
  if (_close(fd) != 0) {
    Failure failure = SystemFailure("cannot write " + path_);
    Discard();
    return failure;
  }
  // Write-through: the call returns once the move itself is on the disk.
  if (!MoveFileExW(Wide(temporaryPath_).c_str(), Wide(path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Failure failure = Fail("cannot replace " + path_ + ": " + Win32Reason(GetLastError()));
    Discard();
    return failure;
  }
  temporaryPath_.clear();
  return {};
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (handle_ >= 0) _close(handle_);
  handle_ = -1;
  if (!temporaryPath_.empty()) _wunlink(Wide(temporaryPath_).c_str());
  temporaryPath_.clear();
}
