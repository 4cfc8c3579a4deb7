#include "tests/report/report_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/cli/cli_process.h"

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ruziduz-report-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> ReadWorkbook(const std::string& path) {
  CliCall call;
  call.program = "/usr/bin/python3";
  call.args = {RUZIDUZ_READ_WORKBOOK, path};
  if (!std::filesystem::exists(call.program)) return std::nullopt;
  const CliResult result = RunCli(call);
  if (result.exitCode == 3) return std::nullopt;
  if (result.exitCode != 0) return "read_workbook.py failed: " + result.err;
  return result.out;
}

std::vector<SheetText> Sheets(const std::string& workbookText) {
  std::vector<SheetText> sheets;
  std::istringstream lines(workbookText);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sheet ", 0) == 0) {
      SheetText sheet;
      sheet.name = line.substr(6);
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
