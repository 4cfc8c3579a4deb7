// Folders, writing a file and handing an address to the shell.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "files/replacement_file.h"
#include "host/host.h"
#include "host/win32/wide_text.h"
#include "text/utf8_path.h"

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

}  // namespace

// Through files/replacement_file.h, as the batch command writes its files;
// it takes and gives UTF-8.
bool WriteBytesToFile(const Text& path, const ByteSet& bytes, Text* failure) {
  if (path.empty()) return false;
  const std::string name = Utf8Name(std::filesystem::path(ToWide(path)));
  const Status replaced = ReplaceFileWith(
      name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!replaced && failure) *failure = FromWide(WideFromUtf8(replaced.reason()));
  return replaced.ok();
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

namespace {

bool ShellOpens(const wchar_t* file, const wchar_t* parameters) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace

// A folder opens in Explorer, a file in the program its extension is
// registered to.
bool OpenPath(const Text& path) {
  if (path.empty()) return false;
  return ShellOpens(ToWide(path).c_str(), nullptr);
}

// Notepad by name, since a settings file's extension is registered to no
// editor. The path is quoted for its blanks; a Windows path holds no quote.
bool OpenInTextEditor(const Text& path) {
  if (path.empty()) return false;
  return ShellOpens(L"notepad.exe", (L"\"" + ToWide(path) + L"\"").c_str());
}
