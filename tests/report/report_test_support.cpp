/*
 * Gives the report tests a temporary folder removed on destruction, splits the workbook reader's
 * text into per-sheet records, and copies files' bytes unchanged.
 */
#include "tests/report/report_test_support.h"

#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"

TemporaryFolder::TemporaryFolder() : path_(MakeTempFolder("ruziduz-report")) {}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<SheetText> Sheets(const std::string& workbookText) {
  std::vector<SheetText> sheets;
  std::istringstream lines(workbookText);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sheet ", 0) == 0) {
      SheetText sheet;
      sheet.name = line.substr(6);
      // The four lines after a sheet line fill these fields in order, each keeping what follows
      // its first space.
      for (std::string* field : {&sheet.frozen, &sheet.filter, &sheet.widths, &sheet.types}) {
        std::getline(lines, line);
        *field = line.substr(line.find(' ') + 1);
      }
      sheets.push_back(sheet);
    } else if (!sheets.empty()) {
      sheets.back().rows += line + '\n';
    }
  }
  return sheets;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
