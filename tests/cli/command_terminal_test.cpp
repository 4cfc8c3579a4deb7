// What the command writes when standard output is a terminal: the keywords in
// the terminal's encoding when no format is chosen (UTF-8 lines on a UTF-8
// terminal), a hint when the terminal shows neither UTF-8 nor GBK, and GBK
// bytes exactly into pipes and files. The terminal is a pseudo-terminal.
#include "tests/cli/command_fixture.h"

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

}  // namespace
