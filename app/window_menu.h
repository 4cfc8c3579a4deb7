// The window's own menu (host.h's AddWindowMenuItem): what the batch
// command has beside the harvest, reached from the window without changing
// its form: the report, the Excel workbook, the settings file, the data
// folder and the program's version and places. All texts are GBK.
#ifndef RUZIDUZ_APP_WINDOW_MENU_H_
#define RUZIDUZ_APP_WINDOW_MENU_H_

// Adds the items, in this order: "查看报告", "导出Excel…", "设置…",
// "打开数据文件夹", "关于".
void AddWindowMenu();

// "设置…": opens the settings file in the text editor. Where there is none
// yet, it first writes the commented template (harvest/settings_template.h)
// in the user's language, making its folder. The status line then says that
// the next run reads the file; a message box says what failed instead.
void OpenSettingsFile();

// "打开数据文件夹": the folder of the settings file and that of the store
// file, each made when missing, in the file manager; one window when they
// are the same folder, and none for a PostgreSQL store, which has none. A
// message box says what failed.
void OpenDataFolder();

// "关于": a message box with the program's name and version and the paths
// of the settings file, the store (its password left out) and the reports.
void ShowAbout();

#endif  // RUZIDUZ_APP_WINDOW_MENU_H_
