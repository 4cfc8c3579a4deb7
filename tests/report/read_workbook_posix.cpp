// The workbook read back by openpyxl, run as a child process.
#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/report/report_test_support.h"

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
