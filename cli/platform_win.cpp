// Windows: the console's Ctrl handler and the C library's descriptors in
// binary mode. Names are UTF-8 (text/utf8_path.h) and go to the wide calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_words.h"
#include "cli/platform.h"
#include "files/descriptor_write.h"
#include "text/utf8_path.h"

namespace {

// Ctrl-C, Ctrl-Break and closing the console window: the handler runs on a
// thread of its own, so it only sets the flag. Returning TRUE keeps the
// process alive for its own clean-up (Windows ends it anyway a few seconds
// after a close).
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      MarkInterrupted();
      return TRUE;
    default:
      return FALSE;
  }
}

std::string SystemReason() { return std::strerror(errno); }

// The failure of what was being done, with errno's reason.
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + SystemReason()); }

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

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Text mode would write every LF as CR LF and read CR LF as LF: the bytes
  // the command writes and reads are the same as on Linux.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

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
  if (WriteWhole(_fileno(stdout), bytes)) return Delivery::kWritten;
  // The reader of the pipe has gone (`ruziduz-cli | more` ended).
  if (errno == EPIPE) return Delivery::kReaderGone;
  return SystemFailure("cannot write standard output");
}

void WriteStandardError(std::string_view bytes) { WriteWhole(_fileno(stderr), bytes); }
