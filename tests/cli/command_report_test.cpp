// ruziduz-cli report and the store's subcommands in --xlsx, over stores the
// command itself filled from the sample service: the report opened in
// headless Chromium, its refusals, and each workbook read back with openpyxl
// against the --tsv output of the same command.
#include "tests/cli/command_fixture.h"
#include "tests/report/browser.h"
#include "tests/report/report_test_support.h"
#include "tests/web/loopback_responder.h"

namespace {

// The search resumes one byte after each match, so overlapping matches count: Count("aaa", "aa")
// is 2.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each Harvest adds one run to the store at Db(), and the runs are numbered in that order; the
// tests below rely on it ("run 2", "--run 1", "--from 1 --to 3").
class ReportCommandTest : public CommandTest {
 protected:
  std::string Db() const { return (folder_ / "h.db").string(); }

  // A harvest of domains into the test's store; through service when given.
  CliResult Harvest(const std::vector<std::string>& domains,
                    const LoopbackResponder* service = nullptr) const {
    // The TSV goes to out.tsv, overwritten by each harvest, so standard output stays empty and
    // only the store matters.
    CliCall call =
        Call({"--db", Db(), "--tsv", "-o", (folder_ / "out.tsv").string()}, Lines(domains));
    // Points the proxy at the responder instead of the shared sample service.
    if (service) call.environment["http_proxy"] = service->Url("");
    return RunCli(call);
  }

  // A report opened from a file must log nothing to the console and make no request; each line of
  // either fails the test.
  static void ExpectQuiet(const BrowserResult& result, const std::string& name) {
    EXPECT_EQ(result.process.exitCode, 0) << name << "\n" << result.process.err;
    for (const std::string& line : result.console) ADD_FAILURE() << name << ": console: " << line;
    for (const std::string& line : result.requests) ADD_FAILURE() << name << ": request: " << line;
  }
};

TEST_F(ReportCommandTest, ReportOpensOfflineAndFindsKeywords) {
  ASSERT_EQ(Harvest({"b.com", "x.cn"}).exitCode, 0);
  // The second harvest is run 2, the one the report shows when no --run is given.
  ASSERT_EQ(Harvest({"b.com", "x.cn", "a.com", "c.com"}).exitCode, 0);
  const std::string html = (folder_ / "report.html").string();
  const CliResult result = Run({"report", "--lang", "en", "--db", Db(), "-o", html});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string page = ReadFile(html);
  EXPECT_NE(page.find("<h1>run 2</h1>"), std::string::npos);
  // b.com and x.cn compare with run 1; a.com and c.com have nothing before.
  EXPECT_NE(page.find("b.com: 0 keywords lost (against run 1)"), std::string::npos);
  EXPECT_EQ(Count(page, "keywords lost (against run 1)"), 2u);
  // The checks on the written file run even without a browser; only the checks on the rendered DOM
  // are skipped.
  if (!HaveBrowser()) GTEST_SKIP() << "/usr/bin/chromium is missing (Debian: chromium)";
  const BrowserResult opened =
      OpenInBrowser(FileUrl(html, "search=西安手机游戏"), {"--dump-dom"}, folder_ / "profile");
  ExpectQuiet(opened, "report");
  const std::string& dom = opened.process.out;
  EXPECT_EQ(Count(dom, "<rect class=\"bar\""), 4u + 1u);  // per domain, most shared
  EXPECT_EQ(Count(dom, "<rect class=\"cell\""), 12u);
  EXPECT_NE(dom.find("<td>b.com</td><td class=\"num\">1</td><td>西安手机游戏</td>"),
            std::string::npos);
  EXPECT_NE(dom.find("(of 141)"), std::string::npos);  // a search among all 141 rows
}

TEST_F(ReportCommandTest, ReportOfARunWhosePagesAllFailed) {
  // Both domains fail, so the harvest exits with 1, yet the run and its failures are still stored.
  ASSERT_EQ(Harvest({"error500.test", "reset.test"}).exitCode, 1);
  const std::string html = (folder_ / "report.html").string();
  // Not finished, but it ran to its end: the default run, its failures marked.
  CliResult result = Run({"report", "--lang", "en", "--db", Db(), "-o", html});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(html).find("<li><b>2</b>pages failed</li>"), std::string::npos);
  result = Run({"report", "--run", "1", "--lang", "en", "--db", Db(), "-o", html});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string page = ReadFile(html);
  EXPECT_NE(page.find("<li><b>2</b>pages failed</li>"), std::string::npos);
  // The list of failures names each domain with its reasons and pages.
  EXPECT_NE(page.find("<li><b>reset.test</b>: Recv failure"), std::string::npos);
  EXPECT_NE(page.find("<li><b>error500.test</b>: HTTP 500 (page 1)</li>"), std::string::npos);
  if (!HaveBrowser()) GTEST_SKIP() << "/usr/bin/chromium is missing (Debian: chromium)";
  const BrowserResult opened = OpenInBrowser(FileUrl(html), {"--dump-dom"}, folder_ / "profile");
  ExpectQuiet(opened, "every page failed");
  EXPECT_EQ(Count(opened.process.out, "class=\"bar failed\""), 2u);
}

TEST_F(ReportCommandTest, ReportRefusalsLeaveTheOldFile) {
  const std::string old = WriteFile("report.html", "old bytes");
  const std::string empty = (folder_ / "empty.db").string();
  // A run over an empty list: the store holds a run with no domain.
  ASSERT_EQ(RunCli(Call({"--db", empty, "-o", (folder_ / "none.txt").string()}, "")).exitCode, 0);
  ASSERT_EQ(Harvest({"b.com"}).exitCode, 0);
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"no -o", {"report"}, "report needs -o FILE.html"},
      {"a text form", {"report", "--tsv", "-o", "OLD"}, "--tsv and --xlsx do not apply"},
      {"no such run", {"report", "--run", "9", "-o", "OLD"}, "no run 9 in"},
      {"bad run id", {"report", "--run", "x", "-o", "OLD"}, "option --run: \"x\" is not a run id"},
      {"domain not in the run", {"report", "-o", "OLD", "c.com"}, "c.com: not in run"},
      {"--from is not report's", {"report", "--from", "1", "-o", "OLD"}, "unknown option"},
      {"a language it does not speak",
       {"report", "--lang", "fr", "-o", "OLD"},
       "option --lang: \"fr\" is not zh or en"},
      {"--lang is report's", {"show", "1", "--lang", "zh", "-o", "OLD"}, "unknown option"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // "OLD" becomes the path of the old file, so each refusal is checked for leaving those bytes
    // untouched.
    for (std::string& a : args) {
      if (a == "OLD") a = old;
    }
    // --db goes last, so every case reads the harvest store, the one with no -o included.
    args.insert(args.end(), {"--db", Db()});
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(ReadFile(old), "old bytes") << c.name;
  }
  // Over the store whose run has no domain, the report is not refused: it replaces the old file.
  const CliResult result = Run({"report", "--lang", "en", "--db", empty, "-o", old});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(old).find("The run has no domains."), std::string::npos);
  // Neither the refusals nor the replacement leave a temporary file behind.
  EXPECT_TRUE(TemporaryFiles().empty());
}

// The page speaks the user's language, which the locale names, or the one
// --lang names.
TEST_F(ReportCommandTest, ReportInTheUsersLanguage) {
  ASSERT_EQ(Harvest({"b.com", "x.cn"}).exitCode, 0);
  using Environment = std::map<std::string, std::optional<std::string>>;
  // LC_ALL and LC_MESSAGES are removed from the inherited environment, so LANG alone names the
  // locale.
  const Environment chineseLang = {
      {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", "zh_CN.UTF-8"}};
  static const struct {
    const char* name;
    Environment environment;
    std::vector<std::string> args;
    const char* heading;  // the bar chart's
  } cases[] = {
      {"LANG Chinese", chineseLang, {}, "各域名的关键词数"},
      {"LC_ALL over LANG",
       {{"LC_ALL", "C"}, {"LC_MESSAGES", std::nullopt}, {"LANG", "zh_CN.UTF-8"}},
       {},
       "Keywords per domain"},
      {"no locale",
       {{"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}},
       {},
       "Keywords per domain"},
      {"--lang en over the locale", chineseLang, {"--lang", "en"}, "Keywords per domain"},
      {"--lang zh", {{"LC_ALL", "C"}}, {"--lang=zh"}, "各域名的关键词数"},
  };
  const std::string html = (folder_ / "report.html").string();
  for (const auto& c : cases) {
    CliCall call = Call({"report", "--db", Db(), "-o", html});
    call.args.insert(call.args.end(), c.args.begin(), c.args.end());
    // The case's entries are set over those of Call, where a nullopt removes the variable from the
    // child's environment.
    for (const auto& [name, value] : c.environment) call.environment[name] = value;
    const CliResult result = RunCli(call);
    ASSERT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
    const std::string page = ReadFile(html);
    EXPECT_NE(page.find("<h2 id=\"keywords-per-domain\">" + std::string(c.heading) + "</h2>"),
              std::string::npos)
        << c.name;
  }
}

TEST_F(ReportCommandTest, WorkbooksHoldTheTsvRows) {
  {
    LoopbackResponder before(PageWith({"旧关键词", "also-old"}));
    // Run 1 holds the two old keywords for f.example, run 2 holds b.com and x.cn, and run 3 holds
    // f.example's new keywords. changes --from 1 --to 3 therefore compares the two harvests of
    // f.example.
    ASSERT_EQ(Harvest({"f.example"}, &before).exitCode, 0);
  }
  ASSERT_EQ(Harvest({"b.com", "x.cn"}).exitCode, 0);
  {
    // Each keyword starts with a character a spreadsheet may take for a formula; the text read
    // back below must equal them as written.
    LoopbackResponder after(PageWith({"=1+1", "@SUM(A1)", "-5", "+86"}));
    ASSERT_EQ(Harvest({"f.example"}, &after).exitCode, 0);
  }
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* sheets;  // each sheet's name and cell types
    std::size_t rows;    // at least, header included
  } cases[] = {
      {"runs", {"runs"}, "runs n,s,s,n,n,n,n,s", 4},
      {"show", {"show", "2"}, "keywords s,n,s summary s,n,n,n", 40},
      {"changes", {"changes", "--from", "1", "--to", "3"}, "changes s,s,s", 7},
      {"gap", {"gap", "b.com", "x.cn", "f.example"}, "gap s,n,s", 30},
  };
  for (const auto& c : cases) {
    // The same subcommand runs twice, once as TSV on standard output and once as a workbook in a
    // file, so the first sheet can be compared with the TSV byte for byte.
    std::vector<std::string> tsvArgs = c.args, xlsxArgs = c.args;
    tsvArgs.insert(tsvArgs.end(), {"--db", Db(), "--tsv"});
    const std::string book = (folder_ / (std::string(c.name) + ".xlsx")).string();
    xlsxArgs.insert(xlsxArgs.end(), {"--db", Db(), "--xlsx", "-o", book});
    const CliResult tsv = Run(tsvArgs);
    const CliResult xlsx = Run(xlsxArgs);
    ASSERT_EQ(tsv.exitCode, 0) << c.name << "\n" << tsv.err;
    ASSERT_EQ(xlsx.exitCode, 0) << c.name << "\n" << xlsx.err;
    EXPECT_EQ(xlsx.out, "") << c.name;
    const std::optional<std::string> text = ReadWorkbook(book);
    // A skip inside the loop ends the whole test at the first case.
    if (!text)
      GTEST_SKIP() << "/usr/bin/python3 with openpyxl is missing (Debian: python3-openpyxl)";
    const std::vector<SheetText> sheets = Sheets(*text);
    ASSERT_FALSE(sheets.empty()) << c.name << "\n" << *text;
    std::string names;
    for (const SheetText& sheet : sheets) {
      names += (names.empty() ? "" : " ") + sheet.name + ' ' + sheet.types;
    }
    EXPECT_EQ(names, c.sheets) << c.name;
    EXPECT_EQ(sheets[0].rows, tsv.out) << c.name;
    EXPECT_GE(Count(tsv.out, "\n"), c.rows) << c.name;
    // The header row, and only it, is frozen.
    EXPECT_EQ(sheets[0].frozen, "A2") << c.name;
  }
  // The workbook of the changes case is still on disk; it is read as a whole to find both kinds of
  // change.
  const std::optional<std::string> changes = ReadWorkbook((folder_ / "changes.xlsx").string());
  ASSERT_TRUE(changes);
  EXPECT_NE(changes->find("f.example\tnew\t=1+1\nf.example\tnew\t@SUM(A1)\nf.example\tnew\t-5\n"
                          "f.example\tnew\t+86\n"),
            std::string::npos)
      << *changes;
  EXPECT_NE(changes->find("f.example\tlost\t旧关键词\nf.example\tlost\talso-old\n"),
            std::string::npos)
      << *changes;
}

}  // namespace
