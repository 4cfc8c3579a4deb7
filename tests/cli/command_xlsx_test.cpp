// ruziduz-cli --xlsx: the workbook read back with openpyxl holds the rows
// --tsv writes, a summary a domain line, keywords that look like formulas as
// text; it needs -o, and a workbook that cannot be written replaces nothing.
#include <algorithm>

#include "tests/cli/command_fixture.h"
#include "tests/report/report_test_support.h"
#include "tests/web/loopback_responder.h"

namespace {

// Declares a const std::optional named by text from ReadWorkbook(path). When it is empty,
// GTEST_SKIP returns from the test body, so inside a loop it skips every case that is left, not
// just the current one.
#define READ_OR_SKIP(text, path)                                        \
  const std::optional<std::string> text = ReadWorkbook(path);           \
  if (!text)                                                            \
  GTEST_SKIP() << "/usr/bin/python3 with openpyxl is missing (Debian: " \
                  "python3-openpyxl)"

TEST_F(CommandTest, WorkbookHoldsTheTsvRows) {
  // b.com comes twice so that --unique has keywords to drop: the second b.com falls from 12 to 0
  // in the summary, and x.cn from 27 to 25.
  const std::string list =
      WriteFile("list.txt", Lines({"b.com", "error500.test", "x.cn", "reset.test", "b.com"}));
  static const struct {
    const char* name;
    std::vector<std::string> options;
    const char* summary;
  } cases[] = {
      {"every keyword",
       {},
       "domain\tpages read\tpages failed\tkeywords\nb.com\t1\t0\t12\nerror500.test\t0\t1\t2\n"
       "x.cn\t3\t0\t27\nreset.test\t0\t1\t0\nb.com\t1\t0\t12\n"},
      // The rows of the keywords sheet, after --unique.
      {"unique",
       {"--unique"},
       "domain\tpages read\tpages failed\tkeywords\nb.com\t1\t0\t12\nerror500.test\t0\t1\t2\n"
       "x.cn\t3\t0\t25\nreset.test\t0\t1\t0\nb.com\t1\t0\t0\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tsvArgs = c.options, xlsxArgs = c.options;
    tsvArgs.insert(tsvArgs.end(), {"--tsv", list});
    const std::string book = (folder_ / "k.xlsx").string();
    xlsxArgs.insert(xlsxArgs.end(), {"--xlsx", "-o", book, list});
    const CliResult tsv = Run(tsvArgs);
    const CliResult xlsx = Run(xlsxArgs);
    // Exit code 1 follows from error500.test and reset.test, which each have one failed page in
    // the summary.
    EXPECT_EQ(xlsx.exitCode, 1) << c.name << "\n" << xlsx.err;
    // The same failed pages, told in the order they became known (the line
    // that resumes the run names its own options).
    const auto failures = [](const std::string& err) {
      std::vector<std::string> lines;
      // Only the text before the first "ruziduz-cli:" message is kept, since the resume line
      // differs between the TSV and workbook runs. Sorting lets the two runs be compared whatever
      // order their failures were reported in.
      const std::string told = err.substr(0, err.find("ruziduz-cli:"));
      // Collects each line that ends in '\n'; any text after the last newline is dropped.
      for (std::size_t at = 0, next; (next = told.find('\n', at)) != std::string::npos;
           at = next + 1) {
        lines.push_back(told.substr(at, next - at));
      }
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    EXPECT_EQ(failures(xlsx.err), failures(tsv.err)) << c.name;
    EXPECT_EQ(xlsx.out, "") << c.name;
    READ_OR_SKIP(text, book);
    const std::vector<SheetText> sheets = Sheets(*text);
    ASSERT_EQ(sheets.size(), 2u) << c.name << "\n" << *text;
    EXPECT_EQ(sheets[0].name, "keywords") << c.name;
    EXPECT_EQ(sheets[0].rows, tsv.out) << c.name;
    // One type per column: the domain is a string, the page a number and the keyword a string.
    EXPECT_EQ(sheets[0].types, "s,n,s") << c.name;
    EXPECT_EQ(sheets[0].frozen, "A2") << c.name;
    EXPECT_EQ(sheets[1].name, "summary") << c.name;
    EXPECT_EQ(sheets[1].rows, c.summary) << c.name;
    EXPECT_EQ(sheets[1].types, "s,n,n,n") << c.name;
    // The filter spans four columns, and rows 1 to 6: the header plus one row for each of the five
    // listed domains.
    EXPECT_EQ(sheets[1].filter, "A1:D6") << c.name;
    // Writing the workbook must leave no temporary file behind.
    EXPECT_TRUE(TemporaryFiles().empty()) << c.name;
  }
}

TEST_F(CommandTest, WorkbookKeepsFormulaLikeKeywordsAsText) {
  // Each keyword could be read by a spreadsheet as a formula or a number.
  LoopbackResponder service(PageWith({"=1+1", "+8613800", "-5", "@SUM(A1)", "0123"}));
  CliCall call = Call({"--xlsx", "-o", (folder_ / "k.xlsx").string()}, "f.example\n");
  call.environment["http_proxy"] = service.Url("");
  const CliResult result = RunCli(call);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  READ_OR_SKIP(text, (folder_ / "k.xlsx").string());
  const std::vector<SheetText> sheets = Sheets(*text);
  ASSERT_EQ(sheets.size(), 2u) << *text;
  // The keyword column must stay all strings, even for "-5" and "0123".
  EXPECT_EQ(sheets[0].types, "s,n,s");
  // Compares the rows up to the 0123 line. If that line is missing, find gives npos, which keeps
  // all the rows, so the comparison fails.
  EXPECT_EQ(sheets[0].rows.substr(0, sheets[0].rows.find("f.example\t1\t0123\n")),
            "domain\tpage\tkeyword\nf.example\t1\t=1+1\nf.example\t1\t+8613800\n"
            "f.example\t1\t-5\nf.example\t1\t@SUM(A1)\n");
}

TEST_F(CommandTest, WorkbookFailuresReplaceNothing) {
  // "old bytes" show whether a failed run replaced the file.
  const std::string old = WriteFile("k.xlsx", "old bytes");
  {
    // Standard output never takes a workbook.
    const CliResult result = Run({"--xlsx"}, "b.com\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("--xlsx needs -o FILE"), std::string::npos) << result.err;
  }
  {
    // A keyword longer than an Excel cell holds.
    LoopbackResponder service(PageWith({std::string(40000, 'k')}));
    CliCall call = Call({"--xlsx", "-o", old}, "f.example\n");
    call.environment["http_proxy"] = service.Url("");
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("32,767"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(old), "old bytes");
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  {
    // The folder "no" does not exist, so the workbook file cannot be created.
    const CliResult result = Run({"--xlsx", "-o", (folder_ / "no/k.xlsx").string()}, "b.com\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("cannot create a file in"), std::string::npos) << result.err;
  }
}

}  // namespace
