// Folders, writing a file and handing an address to the shell.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "host/host.h"
#include "host/win32/wide_text.h"

namespace {

// Creates a file no one else may open, beside target, under a name of this
// process's own; INVALID_HANDLE_VALUE when none can be made.
HANDLE CreateTemporaryBeside(const std::wstring& target, std::wstring& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L".tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// "PATH: reason", the reason in the system's words for error, without the
// line break the system ends it with.
Text FailureText(const std::wstring& path, DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring reason = length ? std::wstring(words, length) : L"error " + std::to_wstring(error);
  LocalFree(words);
  while (!reason.empty() &&
         (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
    reason.pop_back();
  }
  return FromWide(path + L": " + reason);
}

// Keeps the reason of the call that just failed, when asked for, and gives
// false.
bool Failed(const std::wstring& path, Text* failure, DWORD error = GetLastError()) {
  if (failure) *failure = FailureText(path, error);
  return false;
}

bool WriteAll(HANDLE file, const ByteSet& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
}

}  // namespace

// The bytes go to a temporary file in the target's folder, are flushed to the
// disk, and the temporary file then replaces the target in one rename that
// returns only once it is on the disk. On any failure the temporary file is
// removed and an earlier target stays exactly as it was.
// failure, when given, names the target and the system's reason, whichever
// step failed. (host.h takes this form with the export folder's change; the
// two-argument form below is then no longer called.)
bool WriteBytesToFile(const Text& path, const ByteSet& bytes, Text* failure) {
  if (path.empty()) return false;
  const std::wstring target = ToWide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Failed(target, failure, ERROR_ACCESS_DENIED);  // what opening a folder gives
  }
  std::wstring temporary;
  HANDLE file = CreateTemporaryBeside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return Failed(target, failure);
  const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  const bool closed = CloseHandle(file);
  if (written && !closed) error = GetLastError();
  if (written && closed &&
      MoveFileExW(temporary.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (error == ERROR_SUCCESS) error = GetLastError();
  DeleteFileW(temporary.c_str());
  return Failed(target, failure, error);
}

bool FileExists(const Text& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The known Documents folder when it exists, else the user's profile folder.
Text DocumentsDirectory() {
  for (const KNOWNFOLDERID& known : {FOLDERID_Documents, FOLDERID_Profile}) {
    wchar_t* path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(known, 0, nullptr, &path))) {
      std::wstring folder(path);
      CoTaskMemFree(path);
      const DWORD attributes = GetFileAttributesW(folder.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) {
          folder.pop_back();
        }
        return FromWide(folder);
      }
    } else {
      CoTaskMemFree(path);
    }
  }
  return Text();
}

// Asks the file system itself: a file of this process's own is created in
// the folder and deleted on closing, so read-only media, the folder's rights
// and those a program folder gets from the system all count.
bool FolderIsWritable(const Text& folder) {
  if (folder.empty()) return false;
  std::wstring probe;
  HANDLE file = CreateTemporaryBeside(ToWide(folder) + L"\\ruziduz-write-test", probe);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return true;
}

// The shell takes an address with a scheme ("tencent://message/?uin=10000")
// to the program registered for it; of bare host names it guesses only those
// beginning "www.", which is why callers give every address its scheme.
void OpenAddress(const Text& address) {
  if (address.empty()) return;
  ShellExecuteW(nullptr, L"open", ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
