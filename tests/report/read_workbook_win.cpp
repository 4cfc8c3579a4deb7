// openpyxl is a Linux tool that a Windows test program does not reach: the
// workbook tests skip here, and the Windows command's workbooks are compared
// with the Linux command's, byte for byte, by the Windows same-bytes test.
#include "tests/report/report_test_support.h"

std::optional<std::string> ReadWorkbook(const std::string&) { return std::nullopt; }
