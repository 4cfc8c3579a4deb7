// What the report tests share: a temporary folder per test, the workbook
// reader (tests/report/read_workbook.py under Debian's Python, which has
// openpyxl) and a file's bytes.
#ifndef RUZIDUZ_TESTS_REPORT_REPORT_TEST_SUPPORT_H_
#define RUZIDUZ_TESTS_REPORT_REPORT_TEST_SUPPORT_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The workbook as read_workbook.py prints it; nullopt when openpyxl is
// missing (the test then skips), and the reader's error text as the value
// when it fails.
std::optional<std::string> ReadWorkbook(const std::string& path);

// One sheet of ReadWorkbook's text: its lines before the rows, and the rows
// (header first), each ended by LF, as --tsv writes rows.
struct SheetText {
  std::string name, frozen, filter, widths, types;
  std::string rows;
};
std::vector<SheetText> Sheets(const std::string& workbookText);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

#endif  // RUZIDUZ_TESTS_REPORT_REPORT_TEST_SUPPORT_H_
