// Windows: the C library's wide calls beside the target, _commit, and
// MoveFileExW write-through. Names are UTF-8 (text/utf8_path.h).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "files/descriptor_write.h"
#include "files/replacement_file.h"
#include "files/temporary_name.h"
#include "text/utf8_path.h"

namespace {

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
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + std::strerror(errno)); }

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

}  // namespace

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
  const std::string prefix = FolderPrefix(path);
  const std::string name = path.substr(prefix.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryName(prefix, name);
    // Shared: a writer of its own (libxlsxwriter) opens it again by name.
    handle_ =
        _wsopen(Wide(temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (handle_ >= 0) {
      temporaryPath_ = std::move(temporary);
      return {};
    }
    if (errno != EEXIST) break;
  }
  return SystemFailure("cannot create a file in " + FolderName(path));
}

Status ReplacementFile::Write(std::string_view bytes) {
  if (WriteWhole(handle_, bytes)) return {};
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
