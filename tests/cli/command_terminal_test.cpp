// What the command writes when standard output is a terminal: the keywords in
// the terminal's encoding when no format is chosen (UTF-8 lines on a UTF-8
// terminal), a hint when the terminal shows neither UTF-8 nor GBK, and GBK
// bytes exactly into pipes and files; and text from outside (the domains of
// the list, the keywords of the pages) escaped wherever a terminal may show
// it, exact in files and pipes. The terminal is a pseudo-terminal.
#include "tests/cli/command_fixture.h"
#include "tests/web/loopback_responder.h"
#include "text/message_text.h"

namespace {

const std::vector<std::string> kDomains = {"www.example.com", "x.cn", "b.com"};

struct TerminalRow {
  const char* name;
  std::vector<std::string> args;  // "LIST" and "DB" stand for the test's files
  const char* locale;             // LC_ALL
  bool terminal;                  // standard output is a terminal, else a pipe
  OutputFormat written;
  bool hint;
};

const TerminalRow kRows[] = {
    {"UTF-8 terminal gets UTF-8", {"LIST"}, "C.UTF-8", true, OutputFormat::kUtf8, false},
    {"pipe keeps GBK", {"LIST"}, "C.UTF-8", false, OutputFormat::kGbk, false},
    {"a chosen format stays", {"--tsv", "LIST"}, "C.UTF-8", true, OutputFormat::kTsv, false},
    // Not installed here; its name still says GBK, which the bytes are.
    {"GBK terminal keeps GBK", {"LIST"}, "zh_CN.GBK", true, OutputFormat::kGbk, false},
    {"C locale: GBK and a hint", {"LIST"}, "C", true, OutputFormat::kGbk, true},
    {"show on a UTF-8 terminal",
     {"show", "1", "--db", "DB"},
     "C.UTF-8",
     true,
     OutputFormat::kUtf8,
     false},
    {"show into a pipe", {"show", "1", "--db", "DB"}, "C.UTF-8", false, OutputFormat::kGbk, false},
};

TEST_F(CommandTest, KeywordsOnATerminalInItsEncoding) {
  const std::string list = WriteFile("list.txt", Lines(kDomains));
  const std::string db = (folder_ / "h.db").string();
  const CliResult stored = Run({"--db", db, list});
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  for (const TerminalRow& row : kRows) {
    std::vector<std::string> args = row.args;
    for (std::string& arg : args) arg = arg == "LIST" ? list : arg == "DB" ? db : arg;
    CliCall call = Call(args);
    call.environment["LC_ALL"] = row.locale;
    call.outputToTerminal = row.terminal;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 0) << row.name << "\n" << result.err;
    EXPECT_EQ(result.out, ExpectedOutput(kDomains, row.written, false)) << row.name;
    const std::string hint =
        row.hint ? "ruziduz-cli: this terminal shows ANSI_X3.4-1968, which has no Chinese: the "
                   "keywords are written in GBK (--utf8 writes UTF-8)\n"
                 : "";
    EXPECT_EQ(result.err, hint) << row.name;
  }
}

TEST_F(CommandTest, AFileKeepsGbkWhenTheCommandRunsOnATerminal) {
  const std::string list = WriteFile("list.txt", Lines(kDomains));
  const std::string out = (folder_ / "out.txt").string();
  CliCall call = Call({"-o", out, list});
  call.environment["LC_ALL"] = "C.UTF-8";
  call.outputToTerminal = true;
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(out), ExpectedOutput(kDomains, OutputFormat::kGbk, false));
}

// A message names the user's file as the terminal shows it: GBK on a GBK
// terminal (a Windows console in code page 936 too), UTF-8 into a pipe.
TEST_F(CommandTest, AMessageNamingAChineseFileTakesTheTerminalsEncoding) {
  const std::string missing = (folder_ / "不存在.txt").string();
  static const struct {
    const char* name;
    const char* locale;
    bool terminal;
    std::string named;
  } cases[] = {
      {"GBK terminal", "zh_CN.GBK", true, "\xB2\xBB\xB4\xE6\xD4\xDA.txt"},
      {"UTF-8 terminal", "C.UTF-8", true, "不存在.txt"},
      {"a pipe from a GBK terminal's shell", "zh_CN.GBK", false, "不存在.txt"},
  };
  for (const auto& c : cases) {
    CliCall call = Call({"--no-db", missing});
    call.environment["LC_ALL"] = c.locale;
    call.errorToTerminal = c.terminal;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_NE(result.err.find(c.named + ":"), std::string::npos)
        << c.name << ": " << Printable(result.err);
  }
}

// The bytes of text that a terminal would act on: controls other than the
// line ends and TAB that the formats themselves write.
std::string ControlsIn(const std::string& text) {
  std::string controls;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) controls += c;
  }
  return Printable(controls);
}

TEST_F(CommandTest, FailureLinesEscapeTheDomainAndCutALongOne) {
  const std::string control = "ctl\x01\x07\x1b[31m.com";
  const std::string longLine(100000, 'x');
  const CliResult result = Run({"-j", "1", "--utf8"}, Lines({control, longLine, "b.com"}));
  EXPECT_EQ(result.exitCode, 1) << Printable(result.err.substr(0, 2000));
  // Each failure line starts a line of its own.
  const std::string lines = "\n" + result.err;
  EXPECT_NE(lines.find("\nctl\\x01\\x07\\x1B[31m.com page 1: "), std::string::npos)
      << Printable(result.err.substr(0, 2000));
  EXPECT_NE(lines.find("\n" + longLine.substr(0, kMessageValueCharacters) +
                       "... (100,000 characters) page 1: "),
            std::string::npos)
      << Printable(result.err.substr(0, 2000));
  EXPECT_EQ(ControlsIn(result.err), "");
  for (std::size_t start = 0; start < result.err.size();) {
    const std::size_t end = std::min(result.err.find('\n', start), result.err.size());
    EXPECT_LT(end - start, 2000u) << Printable(result.err.substr(start, 200));
    start = end + 1;
  }
  const std::string good = ExpectedOutput({"b.com"}, OutputFormat::kUtf8, false);
  ASSERT_GE(result.out.size(), good.size());
  EXPECT_EQ(result.out.substr(result.out.size() - good.size()), good);
}

TEST_F(CommandTest, KeywordsFromOutsideAreEscapedOnlyOnATerminal) {
  // The service's page as UTF-8; the terminal gets 中 and 文 as they are.
  const std::string colour = "k\x01\x07\x1b[31m\x7f";
  const std::string chinese = "\xE4\xB8\xAD\x1b\xE6\x96\x87";
  const std::string colourShown = "k\\x01\\x07\\x1B[31m\\x7F";
  const std::string chineseShown = "\xE4\xB8\xAD\\x1B\xE6\x96\x87";
  const std::string chineseGbk = "\xD6\xD0\x1b\xCE\xC4";
  LoopbackResponder page(PageWith({colour, chinese}));
  const std::string db = (folder_ / "h.db").string();
  // Run 1 from the sample service, run 2 from the page.
  ASSERT_EQ(Run({"--db", db}, "b.com\n").exitCode, 0);
  CliCall harvest = Call({"--db", db, "--utf8"}, "f.example\n");
  harvest.environment["http_proxy"] = page.Url("");
  const CliResult harvested = RunCli(harvest);
  ASSERT_EQ(harvested.exitCode, 0) << harvested.err;

  const std::string file = (folder_ / "out.txt").string();
  static const struct {
    const char* name;
    std::vector<std::string> args;  // "DB" and "FILE" stand for the test's files
    const char* locale;
    bool terminal;  // standard output is a terminal, else a pipe
    bool harvest;   // the command reads the page (with no store), else the store
    std::vector<std::string> expected;  // each in the output (in FILE with -o)
  } cases[] = {
      {"UTF-8 into a pipe", {"--utf8"}, "C.UTF-8", false, true, {colour + "\n", chinese + "\n"}},
      {"UTF-8 into a file from a terminal",
       {"--utf8", "-o", "FILE"},
       "C.UTF-8",
       true,
       true,
       {colour + "\n", chinese + "\n"}},
      {"TSV into a pipe",
       {"--tsv"},
       "C.UTF-8",
       false,
       true,
       {"f.example\t1\t" + colour + "\n", "\t" + chinese + "\n"}},
      {"GBK into a pipe", {}, "C.UTF-8", false, true, {colour + "\r\n", chineseGbk + "\r\n"}},
      {"UTF-8 terminal", {}, "C.UTF-8", true, true, {colourShown + "\n", chineseShown + "\n"}},
      {"TSV on a terminal",
       {"--tsv"},
       "C.UTF-8",
       true,
       true,
       {"f.example\t1\t" + colourShown + "\n", "\t" + chineseShown + "\n"}},
      {"GBK terminal",
       {},
       "zh_CN.GBK",
       true,
       true,
       {colourShown + "\r\n", "\xD6\xD0\\x1B\xCE\xC4\r\n"}},
      {"show on a terminal", {"show", "2", "--db", "DB"}, "C.UTF-8", true, false, {colourShown}},
      {"show into a pipe",
       {"show", "2", "--db", "DB", "--utf8"},
       "C.UTF-8",
       false,
       false,
       {colour}},
      {"gap on a terminal",
       {"gap", "b.com", "f.example", "--db", "DB"},
       "C.UTF-8",
       true,
       false,
       {colourShown + " 1 f.example\n", chineseShown + " 1 f.example\n"}},
      {"gap into a pipe",
       {"gap", "b.com", "f.example", "--db", "DB", "--tsv"},
       "C.UTF-8",
       false,
       false,
       {colour + "\t1\tf.example\n", chinese + "\t1\tf.example\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    bool toFile = false;
    for (std::string& arg : args) {
      toFile = toFile || arg == "FILE";
      arg = arg == "DB" ? db : arg == "FILE" ? file : arg;
    }
    if (c.harvest) args.push_back("--no-db");
    CliCall call = Call(args, c.harvest ? "f.example\n" : "");
    if (c.harvest) call.environment["http_proxy"] = page.Url("");
    call.environment["LC_ALL"] = c.locale;
    call.outputToTerminal = c.terminal;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string out = toFile ? ReadFile(file) : result.out;
    for (const std::string& expected : c.expected) {
      EXPECT_NE(out.find(expected), std::string::npos) << Printable(expected);
    }
    if (c.terminal && !toFile) {
      EXPECT_EQ(ControlsIn(out), "");
    }
  }
}

}  // namespace
