// Workbooks read back with openpyxl: every cell exact, text that looks like
// a formula or a number kept as text, the header frozen and filtered, and a
// sheet that is full going on in the next.
#include "report/workbook.h"

#include <gtest/gtest.h>

#include "tests/report/report_test_support.h"

namespace {

// Declares text in the test's own scope, so later lines can use it; when ReadWorkbook gives
// nullopt the unbraced if runs GTEST_SKIP, which ends the test there.
#define READ_OR_SKIP(text, path)                                       \
  const std::optional<std::string> text = ReadWorkbook(path);          \
  if (!text)                                                           \
  GTEST_SKIP() << "no /usr/bin/python3 with openpyxl to read it back " \
                  "(Debian: python3-openpyxl; Windows builds do not reach it)"

TEST(Workbook, CellsReadBackExactly) {
  TemporaryFolder folder;
  const std::string path = folder / "w.xlsx";
  Workbook workbook(path);
  const int keywords = workbook.AddSheet("keywords", {{"domain"}, {"page", true}, {"keyword"}});
  const int summary = workbook.AddSheet("summary", {{"domain"}, {"keywords", true}});
  // Each text could be taken as something else: a leading =, +, - or @, a leading zero, an
  // exponent, a boolean word, tab, LF and backslash, edge spaces, a four-byte UTF-8 character and
  // the empty string; all must come back as the same text.
  static const char* const kTexts[] = {
      "西安手机游戏",
      "=1+1",
      "+86 10",
      "-5",
      "@SUM(A1)",
      "=HYPERLINK(\"http://x\")",
      "0123",
      "1e5",
      "TRUE",
      "a\tb\nc\\d",
      "  spaced  ",
      "\xF0\x9F\x98\x80 emoji",
      "",
  };
  // Pages run 1 to 13 as long long, giving the number cells of column B.
  long long page = 1;
  for (const char* text : kTexts) {
    ASSERT_TRUE(workbook.AddRow(keywords, {std::string("中文.cn"), page++, std::string(text)}));
  }
  ASSERT_TRUE(workbook.AddRow(summary, {std::string("中文.cn"), 13LL}));
  ASSERT_TRUE(workbook.Close());

  READ_OR_SKIP(text, path);
  // A header plus 13 rows makes 14 rows over columns A to C, so the filter spans A1:C14, and
  // freezing at A2 keeps the header row in view.
  std::string expected = "sheet keywords\nfrozen A2\nfilter A1:C14\n";
  EXPECT_NE(text->find(expected), std::string::npos) << *text;
  // Only text and numbers: no formula anywhere.
  EXPECT_NE(text->find("types s,n,s\n"), std::string::npos) << *text;
  page = 1;
  expected = "domain\tpage\tkeyword\n";
  for (const char* cell : kTexts) {
    std::string field;
    for (const char c : std::string(cell)) {
      // Escapes cells as the reader prints them: tab as \t, LF as \n and backslash doubled, so
      // a<TAB>b<LF>c\d is expected as a\tb\nc\\d with literal backslashes.
      field += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    }
    expected += "中文.cn\t" + std::to_string(page++) + '\t' + field + '\n';
  }
  EXPECT_NE(text->find(expected), std::string::npos) << *text;
  // One header and one row over two columns give A1:B2.
  EXPECT_NE(text->find("sheet summary\nfrozen A2\nfilter A1:B2\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("types s,n\ndomain\tkeywords\n中文.cn\t13\n"), std::string::npos) << *text;
}

TEST(Workbook, ColumnsAsWideAsTheirTextWithinBounds) {
  TemporaryFolder folder;
  const std::string path = folder / "w.xlsx";
  Workbook workbook(path);
  const int sheet = workbook.AddSheet("s", {{"a"}, {"wide"}, {"long"}});
  ASSERT_TRUE(workbook.AddRow(
      sheet, {std::string("x"), std::string("中文中文中文中文中文"), std::string(500, 'k')}));
  ASSERT_TRUE(workbook.Close());
  READ_OR_SKIP(text, path);
  // The header's filter button counts; ten wide characters count twenty.
  EXPECT_NE(text->find("widths 8,21,60\n"), std::string::npos) << *text;
}

TEST(Workbook, AFullSheetGoesOnInTheNext) {
  TemporaryFolder folder;
  const std::string path = folder / "w.xlsx";
  // The second argument 2 caps the rows per sheet: five rows fill sheets of 2, 2 and 1, named
  // keywords, keywords 2 and keywords 3, each repeating the header, freeze and filter.
  Workbook workbook(path, 2);
  const int sheet = workbook.AddSheet("keywords", {{"keyword"}});
  for (const char* k : {"a", "b", "c", "d", "e"}) {
    ASSERT_TRUE(workbook.AddRow(sheet, {std::string(k)}));
  }
  ASSERT_TRUE(workbook.Close());
  READ_OR_SKIP(text, path);
  EXPECT_NE(
      text->find("sheet keywords\nfrozen A2\nfilter A1:A3\nwidths 11\ntypes s\nkeyword\na\nb\n"
                 "sheet keywords 2\nfrozen A2\nfilter A1:A3\nwidths 11\ntypes s\nkeyword\nc\nd\n"
                 "sheet keywords 3\nfrozen A2\nfilter A1:A2\nwidths 11\ntypes s\nkeyword\ne\n"),
      std::string::npos)
      << *text;
}

TEST(Workbook, FailuresAreReportedAndWriteNothing) {
  TemporaryFolder folder;
  {
    const std::string path = folder / "long.xlsx";
    Workbook workbook(path);
    const int sheet = workbook.AddSheet("s", {{"keyword"}});
    // 32,768 characters is one past the limit the reason names; the refused row leaves the
    // workbook usable, since 32,767 is then accepted and Close succeeds.
    const Status tooLong = workbook.AddRow(sheet, {std::string(32768, 'x')});
    ASSERT_FALSE(tooLong);
    EXPECT_NE(tooLong.reason().find("32,767"), std::string::npos) << tooLong.reason();
    EXPECT_TRUE(workbook.AddRow(sheet, {std::string(32767, 'x')}));
    ASSERT_TRUE(workbook.Close());
  }
  {
    // The parent folder does not exist; AddRow still succeeds, so the failure shows at Close, with
    // the path in its reason.
    const std::string path = folder / "missing-folder/w.xlsx";
    Workbook workbook(path);
    const int sheet = workbook.AddSheet("s", {{"keyword"}});
    ASSERT_TRUE(workbook.AddRow(sheet, {std::string("a")}));
    const Status closed = workbook.Close();
    ASSERT_FALSE(closed);
    EXPECT_NE(closed.reason().find(path), std::string::npos) << closed.reason();
  }
  {
    // Dropped unclosed: no file.
    const std::string path = folder / "dropped.xlsx";
    {
      Workbook workbook(path);
      const int sheet = workbook.AddSheet("s", {{"keyword"}});
      ASSERT_TRUE(workbook.AddRow(sheet, {std::string("a")}));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace
