// The window's reports of its store's runs: the HTML report of the run
// that fits the domain list in 编辑框1, written beside the store and opened
// in the browser, and the newest run as an Excel workbook the user saves.
// Both read the store the settings name (app/window_store.h) without
// writing to it, through the same code as `ruziduz-cli report` and `show
// --xlsx`. The runs they take are those that went through their whole
// list (finished or partial).
#ifndef RUZIDUZ_APP_WINDOW_REPORTS_H_
#define RUZIDUZ_APP_WINDOW_REPORTS_H_

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "text/text.h"

// The folder reports go to: "reports" beside a store file, or for a
// PostgreSQL store, which has no folder, "ruziduz/reports" in the user's
// temporary folder. Empty when the store is off.
std::string ReportsFolder(const std::string& storeName);

// Writes the report of the newest run whose list holds every one of
// domains, over those domains, or when none holds them all (or none is
// given) of the newest run, over its whole list; with each domain's changes
// against its previous run, in the user's language. The file is
// "run-ID.html" in ReportsFolder, which is made when missing, and replaced
// whole. Gives its path (UTF-8); none when the store holds no such run
// (also when it is off or not made yet). Fails with the store's reason or
// the one the file could not be written for.
Result<std::optional<std::string>> WriteWindowReport(const std::string& storeName,
                                                     const std::vector<Text>& domains);

// Menu item "查看报告": WriteWindowReport for the store of the settings
// and the lines of 编辑框1, then the file in the browser. A message box
// says when there is no run yet, and what failed.
void ShowRunReport();

// Menu item "导出Excel…": the newest run as ruziduz-cli show --xlsx writes
// it, to the .xlsx file the user chooses in the save dialog (".xlsx" added
// as the keyword export adds ".txt"), replaced whole: a failure leaves an
// earlier file as it was. Says "成功导出！", or why not, in a message box;
// a cancelled dialog ends silently.
void ExportRunWorkbook();

#endif  // RUZIDUZ_APP_WINDOW_REPORTS_H_
