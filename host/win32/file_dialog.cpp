// The save dialog 通用对话框1.
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <string>

#include "host/host.h"
#include "host/win32/main_form.h"
#include "host/win32/wide_text.h"

namespace {

// The last path the user confirmed, offered again at the next showing.
std::wstring gLastConfirmedPath;

// Room for any path the dialog can return.
constexpr std::size_t kPathRoom = 32768;

// The filter text is "description|pattern" pairs joined by "|", a pattern
// being one or more wildcards separated by ";":
//   文本文件(*.txt)|*.txt|所有文件|*.*
// The dialog takes the same pairs with each "|" a NUL and the list ended by
// two NULs. A last description without a pattern ends the list early.
std::wstring DialogFilter(const Text& filter) {
  std::wstring pairs = ToWide(filter);
  for (wchar_t& c : pairs) {
    if (c == L'|') c = L'\0';
  }
  pairs.append(2, L'\0');
  return pairs;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The form's settings: a save dialog with the system's own title, asking
// before an existing file is replaced, refusing a folder that does not
// exist, adding no extension, first filter selected. The last confirmed
// path is offered whole while its folder exists, which opens the dialog
// there; otherwise its file name alone, in the initial directory.
bool ShowFileDialog(Control dialog, const Text& filter, const Text& initialDirectory,
                    Text& chosenPath) {
  if (dialog != Control::kSaveDialog) return false;
  const std::wstring filters = DialogFilter(filter);
  const std::wstring directory = ToWide(initialDirectory);
  std::wstring offered = gLastConfirmedPath;
  const std::size_t separator = offered.find_last_of(L"\\/");
  if (separator != std::wstring::npos && !IsFolder(offered.substr(0, separator))) {
    offered.erase(0, separator + 1);
  }
  std::wstring file(kPathRoom, L'\0');
  offered.copy(file.data(), kPathRoom - 1);

  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = MainFormWindow();
  box.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
  box.nFilterIndex = 1;
  box.lpstrFile = file.data();
  box.nMaxFile = static_cast<DWORD>(file.size());
  box.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  box.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&box)) return false;
  file.resize(file.find(L'\0'));
  gLastConfirmedPath = file;
  chosenPath = FromWide(file);
  return true;
}
