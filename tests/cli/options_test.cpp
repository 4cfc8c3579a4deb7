// The batch command's command line: accepted lines and what they set, then
// refused lines and the option each message must name.
#include "cli/options.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(ParseOptions, AcceptedLines) {
  static const struct {
    const char* name;
    Args args;
    std::function<void(const CliOptions&)> check;
  } cases[] = {
      {"defaults",
       {},
       [](const CliOptions& o) {
         EXPECT_EQ(o.action, CliOptions::Action::kRun);
         EXPECT_EQ(o.input, "-");
         EXPECT_FALSE(o.output);
         EXPECT_EQ(o.format, OutputFormat::kGbk);
         EXPECT_FALSE(o.unique);
         EXPECT_EQ(o.jobs, 4);
         EXPECT_EQ(o.timeoutSeconds, 20);
         EXPECT_FALSE(o.rankHost);
         EXPECT_FALSE(o.keywordHost);
         EXPECT_FALSE(o.quiet);
       }},
      {"file and output, long and short",
       {"list.txt", "--output", "out.txt"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.input, "list.txt");
         EXPECT_EQ(o.output, "out.txt");
       }},
      {"-o attached and --output=",
       {"-oa.txt", "--output=b.txt"},
       [](const CliOptions& o) { EXPECT_EQ(o.output, "b.txt"); }},
      {"-o - is standard output",
       {"-o", "x", "-o", "-"},
       [](const CliOptions& o) { EXPECT_FALSE(o.output); }},
      {"--utf8", {"--utf8"}, [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kUtf8); }},
      {"--tsv wins over --utf8 either way",
       {"--tsv", "--utf8"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kTsv); }},
      {"--utf8 then --tsv",
       {"--utf8", "--tsv"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kTsv); }},
      {"--xlsx with a file",
       {"--xlsx", "-o", "k.xlsx"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kXlsx); }},
      {"--xlsx wins over --utf8 either way",
       {"--xlsx", "--utf8", "-o", "k.xlsx"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kXlsx); }},
      {"--xlsx then --tsv: the later one",
       {"--xlsx", "--tsv"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kTsv); }},
      {"--xlsx --help needs no file",
       {"--xlsx", "--help"},
       [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kHelp); }},
      {"--unique", {"--unique"}, [](const CliOptions& o) { EXPECT_TRUE(o.unique); }},
      {"jobs at both ends",
       {"-j", "1", "--jobs=64"},
       [](const CliOptions& o) { EXPECT_EQ(o.jobs, 64); }},
      {"leading zero", {"-j08"}, [](const CliOptions& o) { EXPECT_EQ(o.jobs, 8); }},
      {"flags bundled with a value",
       {"-qj", "16"},
       [](const CliOptions& o) {
         EXPECT_TRUE(o.quiet);
         EXPECT_EQ(o.jobs, 16);
       }},
      {"timeout", {"--timeout", "3"}, [](const CliOptions& o) { EXPECT_EQ(o.timeoutSeconds, 3); }},
      {"hosts",
       {"--rank-host", "127.0.0.1:8080", "--keyword-host=kw-1.example.cn"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.rankHost, "127.0.0.1:8080");
         EXPECT_EQ(o.keywordHost, "kw-1.example.cn");
       }},
      {"- is standard input", {"-"}, [](const CliOptions& o) { EXPECT_EQ(o.input, "-"); }},
      {"-- ends the options",
       {"--", "-q"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.input, "-q");
         EXPECT_FALSE(o.quiet);
       }},
      {"--help wins",
       {"--version", "-j", "3", "--help"},
       [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kHelp); }},
      {"-h", {"-h"}, [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kHelp); }},
      {"--version",
       {"--version"},
       [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kVersion); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<CliOptions> parsed = ParseOptions(c.args);
    ASSERT_TRUE(parsed) << parsed.reason();
    c.check(*parsed);
  }
}

TEST(ParseOptions, RefusedLinesNameTheOption) {
  static const struct {
    Args args;
    const char* named;  // must stand in the message
  } cases[] = {
      {{"--jobs", "0"}, "--jobs"},
      {{"-j", "65"}, "-j"},
      {{"-j", "+8"}, "-j"},
      {{"-j", "8x"}, "-j"},
      {{"-j", " 8"}, "-j"},
      {{"-j", "99999999999999999999"}, "-j"},
      {{"-j"}, "-j"},
      {{"--timeout", "0"}, "--timeout"},
      {{"--timeout", "-1"}, "--timeout"},
      {{"--timeout=1.5"}, "--timeout"},
      {{"--output"}, "--output"},
      {{"--output="}, "--output"},
      {{"--rank-host", "rank example"}, "--rank-host"},
      {{"--rank-host", "rank.example.com:0"}, "--rank-host"},
      {{"--rank-host", "rank.example.com:65536"}, "--rank-host"},
      {{"--rank-host", ":80"}, "--rank-host"},
      {{"--rank-host", "http://rank.example.com"}, "--rank-host"},
      {{"--keyword-host", "keyword.example.com:80"}, "--keyword-host"},
      {{"--keyword-host", "k\xC3\xA9.example"}, "--keyword-host"},
      {{"--keyword-host", ""}, "--keyword-host"},
      {{"--quiet=yes"}, "--quiet"},
      {{"--colour"}, "--colour"},
      {{"-x"}, "-x"},
      {{"-qx"}, "-x"},
      {{"a.txt", "b.txt"}, "b.txt"},
      {{""}, "DOMAINS_FILE"},
      {{"--xlsx"}, "-o FILE"},
      {{"--xlsx", "-o", "k.xlsx", "-o", "-"}, "-o FILE"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "]";
    const Result<CliOptions> parsed = ParseOptions(c.args);
    ASSERT_FALSE(parsed) << line;
    EXPECT_NE(parsed.reason().find(c.named), std::string::npos) << line << ": " << parsed.reason();
  }
}

}  // namespace
