// An Excel workbook (.xlsx) written row by row with libxlsxwriter: sheets of
// text and number cells under a header row that is frozen, filtered and
// bold, with columns as wide as their contents (within bounds).
//
// Text is written as text, always: a keyword such as "=1+1", "+86", "-5" or
// "@x" stays the characters it is and is never read as a formula or a
// number. Text must be UTF-8. A sheet that reaches the last row a sheet
// has goes on in a sheet of the same columns named "NAME 2", "NAME 3"...
//
// Rows are written out as they come (libxlsxwriter's constant-memory mode,
// in temporary files of the system's temporary folder), so memory does not
// grow with the rows. Nothing is written to path before Close. Not
// thread-safe.
#ifndef RUZIDUZ_REPORT_WORKBOOK_H_
#define RUZIDUZ_REPORT_WORKBOOK_H_

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

struct WorkbookColumn {
  std::string title;
  bool numeric = false;  // cells of numbers; otherwise of text
};

using WorkbookCell = std::variant<std::string, long long>;

class Workbook {
 public:
  // rowsPerSheet: the rows of data a sheet takes before the next one is
  // started (the format's own limit, less the header, unless a test asks
  // for fewer).
  explicit Workbook(std::string path, std::size_t rowsPerSheet = kMaxRowsPerSheet);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  static constexpr std::size_t kMaxRowsPerSheet = 1048576 - 1;

  // Adds a sheet and gives its number for AddRow. name: 1 to 28 characters
  // that a sheet name may hold (no []:*?/\). Fails when the sheet cannot be
  // added, or after an earlier failure.
  Result<int> AddSheet(const std::string& name, std::vector<WorkbookColumn> columns);

  // Appends a row, one cell a column, to a sheet. Fails on a text longer
  // than the 32,767 characters a cell holds, or a cell of the wrong kind.
  Status AddRow(int sheet, const std::vector<WorkbookCell>& cells);

  // Writes the file; the workbook takes no more rows after it. Fails with
  // the reason when the file or the temporary files cannot be written, or
  // when it was not created.
  Status Close();

 private:
  struct Part;  // one worksheet of a sheet
  struct Sheet;
  Status StartPart(Sheet& sheet);
  void FinishPart(Sheet& sheet);

  std::string path_;
  std::size_t rowsPerSheet_;
  lxw_workbook* workbook_ = nullptr;
  lxw_format* headerFormat_ = nullptr;
  std::vector<Sheet> sheets_;
  Status failed_;  // the first failure, reported by every later call
};

#endif  // RUZIDUZ_REPORT_WORKBOOK_H_
