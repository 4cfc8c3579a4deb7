/*
 * Adds the window's five menu items and holds the handlers of three of them: settings file, data
 * folder and about. Settings and store names arrive as UTF-8 and become host Text through
 * TextFromUtf8. A name that does not convert becomes the empty text. Each failure ends its handler
 * at once with a GBK error box built by ShowFailure.
 */
#include "app/window_menu.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/window_reports.h"
#include "app/window_settings.h"
#include "app/window_store.h"
#include "files/replacement_file.h"
#include "harvest/service_settings.h"
#include "harvest/settings_template.h"
#include "harvest/store_name.h"
#include "harvest/user_language.h"
#include "host/host.h"
#include "text/gbk_literal.h"
#include "text/message_text.h"
#include "text/unicode_text.h"
#include "text/utf8_path.h"

namespace {

// Paths and reasons are UTF-8; a name that is not shows escaped.
Text Shown(const std::string& utf8) { return TextFromUtf8(TerminalText(utf8)).value_or(Text()); }

void ShowFailure(const char* what, const std::string& reason) {
  ShowMessage(ConcatText(Gbk(what), Text("\n"), Shown(reason)), MessageFlags::kError, Gbk("提示"));
}

// The folder, made when missing; fails with the system's reason.
Status MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // The error_code overload reports a failure instead of throwing. A folder that already exists is
  // not an error.
  std::filesystem::create_directories(folder, error);
  if (error) return Fail("cannot make the folder " + Utf8Name(folder) + ": " + error.message());
  return {};
}

Status WriteSettingsTemplate(const std::string& path) {
  // The folder is made first, so the template can be written when the settings folder is missing.
  if (Status made = MakeFolder(Utf8Path(path).parent_path()); !made) return made;
  return ReplaceFileWith(path, SettingsTemplate(UserReadsChinese(), StoreNamedNow()));
}

Text HostPath(const std::string& utf8) { return TextFromUtf8(utf8).value_or(Text()); }

// The store's folder when it is a file; none for a database or no store.
std::optional<std::filesystem::path> StoreFolder(const std::string& storeName) {
  const Result<StoreEngine> engine = ClassifyStoreName(storeName);
  // An empty name means no store. A name that cannot be classified, or one naming a database,
  // gives no folder.
  if (storeName.empty() || !engine || *engine != StoreEngine::kFile) return std::nullopt;
  return Utf8Path(storeName).parent_path();
}

}  // namespace

void AddWindowMenu() {
  AddWindowMenuItem(Gbk("查看报告"), ShowRunReport);
  AddWindowMenuItem(Gbk("导出Excel…"), ExportRunWorkbook);
  AddWindowMenuItem(Gbk("设置…"), OpenSettingsFile);
  AddWindowMenuItem(Gbk("打开数据文件夹"), OpenDataFolder);
  AddWindowMenuItem(Gbk("关于"), ShowAbout);
}

void OpenSettingsFile() {
  static const Text kNextRun = Gbk("设置文件已打开：保存后，下次提取时生效。");
  const std::string path = ServiceSettingsPath();
  if (path.empty()) {
    // An empty path means the settings location is unknown, so nothing is written or opened.
    return ShowFailure("找不到设置文件的位置：", "neither APPDATA nor HOME names a folder");
  }
  // An existing settings file is opened as it is and never overwritten with the template.
  if (!FileExists(HostPath(path))) {
    if (Status written = WriteSettingsTemplate(path); !written) {
      return ShowFailure("设置文件未能创建：", written.reason());
    }
  }
  if (!OpenInTextEditor(HostPath(path))) return ShowFailure("无法打开设置文件：", path);
  // Overwrites the status line only after the editor has opened. The settings are read again at
  // the next extraction.
  WriteText(Control::kStatusLine, kNextRun);
}

void OpenDataFolder() {
  std::vector<std::filesystem::path> folders;
  if (const std::string settings = ServiceSettingsPath(); !settings.empty()) {
    folders.push_back(Utf8Path(settings).parent_path());
  }
  // The store folder is added only when its path differs from the settings folder, so the same
  // folder opens once. With no settings path, the store folder is the only one.
  if (const auto store = StoreFolder(StoreNamedNow());
      store && (folders.empty() || *store != folders.front())) {
    folders.push_back(*store);
  }
  // The settings folder comes first. The first failure returns, so any folder after it is not
  // opened.
  for (const std::filesystem::path& folder : folders) {
    if (Status made = MakeFolder(folder); !made)
      return ShowFailure("无法打开数据文件夹：", made.reason());
    if (!OpenPath(HostPath(Utf8Name(folder)))) {
      return ShowFailure("无法打开数据文件夹：", Utf8Name(folder));
    }
  }
}

void ShowAbout() {
  const std::string store = StoreNamedNow();
  const std::string reports = ReportsFolder(store);
  // Shown for any place whose path is empty, such as an unknown settings location or no store.
  const Text none = Gbk("（无）");
  const auto place = [&none](const std::string& utf8) { return utf8.empty() ? none : Shown(utf8); };
  // The window's caption and the compiled-in version lead. Then comes one line each for the
  // settings file, the store and the reports folder.
  const Text text =
      ConcatText(ReadText(Control::kMainWindow), Text(" " RUZIDUZ_VERSION "\n\n"),
                 Gbk("设置文件："), place(ServiceSettingsPath()), Text("\n"), Gbk("数据库："),
                 place(ShownStoreName(store)), Text("\n"), Gbk("报告文件夹："), place(reports));
  ShowMessage(text, MessageFlags::kInformation, Gbk("关于"));
}
