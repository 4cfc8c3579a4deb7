/*
 * Writes sheets of text and number cells to one .xlsx file with libxlsxwriter in constant-memory
 * mode, where rows must be written in order. AddSheet starts a sheet with a bold, frozen header;
 * AddRow appends rows, moving to a new worksheet "NAME 2", "NAME 3"... once one holds
 * rowsPerSheet_ rows. Close sets widths, filters and ignored errors on every part, then writes the
 * file. failed_ keeps the first failure to start, add or write; later calls return it, and Close
 * then frees the workbook unwritten.
 */
#include "report/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "text/utf8_measure.h"

namespace {

// Column widths in Excel's units (about one Latin character each).
constexpr double kMinWidth = 8;
constexpr double kMaxWidth = 60;
constexpr std::size_t kMaxCellCharacters = 32767;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é", two bytes, counts 1.
std::size_t Utf8Characters(const std::string& text) {
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

struct Workbook::Part {
  lxw_worksheet* worksheet = nullptr;
  // The next data row goes to row rows + 1, row 0 being the header.
  std::size_t rows = 0;  // data rows written, the header not counted
};

struct Workbook::Sheet {
  std::string name;
  std::vector<WorkbookColumn> columns;
  // Kept per sheet, not per part, so every part gets the same column widths.
  std::vector<std::size_t> widths;  // widest cell so far, in display columns
  std::vector<Part> parts;
};

Workbook::Workbook(std::string path, std::size_t rowsPerSheet)
    : path_(std::move(path)), rowsPerSheet_(std::min(rowsPerSheet, kMaxRowsPerSheet)) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  workbook_ = workbook_new_opt(path_.c_str(), &options);
  if (!workbook_) {
    failed_ = Fail("cannot start the workbook " + path_);
    return;
  }
  headerFormat_ = workbook_add_format(workbook_);
  format_set_bold(headerFormat_);
}

Workbook::~Workbook() {
  // Not closed: nothing may be written, so the workbook is freed unwritten.
  if (workbook_) lxw_workbook_free(workbook_);
}

Result<int> Workbook::AddSheet(const std::string& name, std::vector<WorkbookColumn> columns) {
  if (!failed_) return failed_.failure();
  Sheet sheet{name, std::move(columns), {}, {}};
  for (const WorkbookColumn& column : sheet.columns) {
    // A header "domain" starts at 6 + 3 = 9 columns.
    sheet.widths.push_back(DisplayColumns(column.title) + 3);  // the filter button
  }
  if (failed_ = StartPart(sheet); !failed_) return failed_.failure();
  sheets_.push_back(std::move(sheet));
  return static_cast<int>(sheets_.size()) - 1;
}

Status Workbook::StartPart(Sheet& sheet) {
  const std::string name =
      sheet.parts.empty() ? sheet.name : sheet.name + ' ' + std::to_string(sheet.parts.size() + 1);
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook_, name.c_str());
  if (!worksheet) return Fail("cannot add the sheet \"" + name + "\" to " + path_);
  for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
    worksheet_write_string(worksheet, 0, static_cast<lxw_col_t>(c), sheet.columns[c].title.c_str(),
                           headerFormat_);
  }
  worksheet_freeze_panes(worksheet, 1, 0);
  sheet.parts.push_back({worksheet, 0});
  return {};
}

Status Workbook::AddRow(int sheetNumber, const std::vector<WorkbookCell>& cells) {
  if (!failed_) return failed_;
  Sheet& sheet = sheets_.at(sheetNumber);
  // A width or type mismatch fails this row only; failed_ is not set, so later rows may still be
  // added.
  if (cells.size() != sheet.columns.size()) return Fail("a row of the wrong width");
  if (sheet.parts.back().rows == rowsPerSheet_) {
    if (failed_ = StartPart(sheet); !failed_) return failed_;
  }
  Part& part = sheet.parts.back();
  const lxw_row_t row = static_cast<lxw_row_t>(part.rows + 1);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    lxw_error error = LXW_NO_ERROR;
    if (const auto* text = std::get_if<std::string>(&cells[c])) {
      if (sheet.columns[c].numeric)
        return Fail("text in the number column " + sheet.columns[c].title);
      if (Utf8Characters(*text) > kMaxCellCharacters) {
        return Fail("a " + sheet.columns[c].title + " of " + std::to_string(Utf8Characters(*text)) +
                    " characters is longer than the 32,767 an Excel cell holds");
      }
      // Always a string cell: never a formula, never a number.
      error = worksheet_write_string(part.worksheet, row, column, text->c_str(), nullptr);
      sheet.widths[c] = std::max(sheet.widths[c], DisplayColumns(*text));
    } else {
      if (!sheet.columns[c].numeric)
        return Fail("a number in the text column " + sheet.columns[c].title);
      const long long number = std::get<long long>(cells[c]);
      error =
          worksheet_write_number(part.worksheet, row, column, static_cast<double>(number), nullptr);
      // A number's width is its digits and sign: -1234 gives 5.
      sheet.widths[c] = std::max(sheet.widths[c], std::to_string(number).size());
    }
    if (error != LXW_NO_ERROR) {
      failed_ = Fail("cannot write a cell of " + path_ + ": " + lxw_strerror(error));
      return failed_;
    }
  }
  ++part.rows;
  return {};
}

void Workbook::FinishPart(Sheet& sheet) {
  const auto lastColumn = static_cast<lxw_col_t>(sheet.columns.size() - 1);
  for (Part& part : sheet.parts) {
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
      // One column of padding, kept within 8 to 60: a widest cell of 4 gives 8, one of 80 gives
      // 60.
      const double width =
          std::clamp(static_cast<double>(sheet.widths[c]) + 1, kMinWidth, kMaxWidth);
      worksheet_set_column(part.worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           width, nullptr);
    }
    // The filter spans the header and every data row: 5 data rows give rows 0 to 5.
    worksheet_autofilter(part.worksheet, 0, 0, static_cast<lxw_row_t>(part.rows), lastColumn);
    // Text that looks like a number ("2024") is text on purpose.
    worksheet_ignore_errors(part.worksheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576");
  }
}

Status Workbook::Close() {
  // With no workbook, either it never started and failed_ already holds that failure, or Close
  // already ran and a second call reports the workbook closed.
  if (!workbook_) return failed_ ? Fail("the workbook " + path_ + " is closed") : failed_;
  lxw_workbook* workbook = workbook_;
  // Cleared first so the destructor does not free it again.
  workbook_ = nullptr;
  if (!failed_) {
    lxw_workbook_free(workbook);
    return failed_;
  }
  for (Sheet& sheet : sheets_) FinishPart(sheet);
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) failed_ = Fail("cannot write " + path_ + ": " + lxw_strerror(error));
  return failed_;
}
