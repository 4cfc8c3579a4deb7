// The batch command's command line: accepted lines and what they set, then
// refused lines and the option each message must name.
#include "cli/options.h"

#include <gtest/gtest.h>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "harvest/service_settings.h"
#include "harvest/store_name.h"

namespace {

using Args = std::vector<std::string>;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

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
         EXPECT_TRUE(o.settings.empty());
         EXPECT_FALSE(o.quiet);
         EXPECT_FALSE(o.db);
         EXPECT_FALSE(o.noDb);
         EXPECT_FALSE(o.resume);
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
      {"--tsv twice",
       {"--tsv", "--tsv"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kTsv); }},
      {"--xlsx with a file",
       {"--xlsx", "-o", "k.xlsx"},
       [](const CliOptions& o) { EXPECT_EQ(o.format, OutputFormat::kXlsx); }},
      {"formats that exclude each other, with --help",
       {"--xlsx", "--tsv", "--help"},
       [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kHelp); }},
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
         ASSERT_EQ(o.settings.size(), 2u);
         EXPECT_EQ(o.settings[0].key, "rank_host");
         EXPECT_EQ(o.settings[0].value, "127.0.0.1:8080");
         EXPECT_EQ(o.settings[1].key, "keyword_host");
         EXPECT_EQ(o.settings[1].value, "kw-1.example.cn");
       }},
      {"fetch settings, kept in order",
       {"--retries", "5", "--rate=2.5", "--retries", "0", "--proxy-list", "p.txt"},
       [](const CliOptions& o) {
         ServiceSettings settings;
         for (const SettingChange& change : o.settings) {
           ASSERT_TRUE(ApplySetting(change, settings)) << change.key;
         }
         EXPECT_EQ(settings.fetch.retries, 0);
         EXPECT_EQ(settings.fetch.rate, 2.5);
         EXPECT_EQ(settings.proxyList, "p.txt");
       }},
      {"store",
       {"--db", "h.db", "--resume"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.db, "h.db");
         EXPECT_TRUE(o.resume);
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
      // Windows' own help switch; "?" is no file name there. Elsewhere "/?"
      // is a path like any other.
      {"/?",
       {"-j", "3", "/?"},
       [](const CliOptions& o) {
         if (kWindows) {
           EXPECT_EQ(o.action, CliOptions::Action::kHelp);
         } else {
           EXPECT_EQ(o.action, CliOptions::Action::kRun);
           EXPECT_EQ(o.input, "/?");
         }
       }},
      {"/? after --",
       {"--", "/?"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.action, CliOptions::Action::kRun);
         EXPECT_EQ(o.input, "/?");
       }},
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
      {{"--retries", "21"}, "--retries"},
      {{"--retry-max-time", "0"}, "--retry-max-time"},
      {{"--rate", "fast"}, "--rate"},
      {{"--proxy-list="}, "--proxy-list"},
      {{"--db="}, "--db"},
      {{"--from", "1"}, "--from"},  // changes' option, not the harvest's
      {{"--run", "1"}, "--run"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "]";
    const Result<CliOptions> parsed = ParseOptions(c.args);
    ASSERT_FALSE(parsed) << line;
    EXPECT_NE(parsed.reason().find(c.named), std::string::npos) << line << ": " << parsed.reason();
  }
}

// Options that exclude each other are refused together, whatever their
// order, the message naming both as given.
TEST(ParseOptions, OptionsThatExcludeEachOther) {
  static const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--utf8", "--tsv"}, "options --utf8 and --tsv exclude each other"},
      {{"--tsv", "--utf8"}, "options --tsv and --utf8 exclude each other"},
      {{"--xlsx", "-o", "k.xlsx", "--utf8"}, "options --xlsx and --utf8 exclude each other"},
      {{"--tsv", "--xlsx", "-o", "k.xlsx"}, "options --tsv and --xlsx exclude each other"},
      {{"--db", "x.db", "--no-db"}, "options --db and --no-db exclude each other"},
      {{"--no-db", "--db=x.db"}, "options --no-db and --db exclude each other"},
      {{"--share", "--no-db"}, "options --share and --no-db exclude each other"},
      {{"--resume", "--no-db"}, "options --resume and --no-db exclude each other"},
      {{"--unique", "--utf8", "-q", "--tsv"}, "options --utf8 and --tsv exclude each other"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "]";
    const Result<CliOptions> parsed = ParseOptions(c.args);
    ASSERT_FALSE(parsed) << line;
    EXPECT_EQ(parsed.reason(), c.message) << line;
  }
}

// The store subcommands' rows: --db, -o, the formats and --help, and for
// changes and report their runs.
TEST(ParseCommandLine, QueryOptions) {
  static const struct {
    const char* name;
    OptionRows own;
    Args args;
    std::function<void(const CliOptions&)> check;
  } accepted[] = {
      {"arguments in order, options anywhere",
       {},
       {"a.com", "--db", "h.db", "b.com", "-oout.txt", "--tsv"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.arguments, (Args{"a.com", "b.com"}));
         EXPECT_EQ(o.db, "h.db");
         EXPECT_EQ(o.output, "out.txt");
         EXPECT_EQ(o.format, OutputFormat::kTsv);
       }},
      {"- and empty arguments are arguments",
       {},
       {"-", "", "--", "--db"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.arguments, (Args{"-", "", "--db"}));
       }},
      {"--db= and -o -",
       {},
       {"--db=h.db", "-o", "x", "--output", "-"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.db, "h.db");
         EXPECT_FALSE(o.output);
       }},
      {"changes' runs",
       {"from", "to"},
       {"--from", "3", "--to=0012"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.from, 3);
         EXPECT_EQ(o.to, 12);
       }},
      {"report's run", {"run"}, {"--run", "7"}, [](const CliOptions& o) { EXPECT_EQ(o.run, 7); }},
      {"no language: the user's",
       {"run", "lang"},
       {},
       [](const CliOptions& o) { EXPECT_EQ(o.language, std::nullopt); }},
      {"report's language, the later one",
       {"run", "lang"},
       {"--lang", "en", "--lang=zh"},
       [](const CliOptions& o) { EXPECT_EQ(o.language, ReportLanguage::kChinese); }},
      {"English",
       {"lang"},
       {"--lang=en"},
       [](const CliOptions& o) { EXPECT_EQ(o.language, ReportLanguage::kEnglish); }},
      {"-h",
       {},
       {"-h"},
       [](const CliOptions& o) { EXPECT_EQ(o.action, CliOptions::Action::kHelp); }},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.name);
    OptionRows rows = QueryOptionRows();
    rows.insert(rows.end(), c.own.begin(), c.own.end());
    const Result<CliOptions> parsed = ParseCommandLine(c.args, rows);
    ASSERT_TRUE(parsed) << parsed.reason();
    c.check(*parsed);
  }

  static const struct {
    OptionRows own;
    Args args;
    const char* message;
  } refused[] = {
      {{}, {"--from", "1"}, "unknown option \"--from\""},
      {{"run"}, {"--to", "1"}, "unknown option \"--to\""},
      {{}, {"-j", "4"}, "unknown option \"-j\""},
      {{}, {"--unique"}, "unknown option \"--unique\""},
      {{"from", "to"}, {"--from", "0"}, "option --from: \"0\" is not a run id"},
      {{"from", "to"}, {"--to", "x"}, "option --to: \"x\" is not a run id"},
      {{"run"}, {"--run"}, "option --run needs a value"},
      {{"lang"}, {"--lang", "fr"}, "option --lang: \"fr\" is not zh or en"},
      {{"lang"}, {"--lang=ZH"}, "option --lang: \"ZH\" is not zh or en"},
      {{"lang"}, {"--lang="}, "option --lang: \"\" is not zh or en"},
      {{"lang"}, {"--lang"}, "option --lang needs a value"},
      {{"run"}, {"--lang", "zh"}, "unknown option \"--lang\""},
      {{}, {"--db="}, "option --db: needs a file name"},
      {{}, {"--tsv=yes"}, "option --tsv takes no value"},
      {{}, {"--xlsx"}, "option --xlsx needs -o FILE: a workbook is not written to standard output"},
      {{}, {"--utf8", "--xlsx", "-o", "k.xlsx"}, "options --utf8 and --xlsx exclude each other"},
  };
  for (const auto& c : refused) {
    OptionRows rows = QueryOptionRows();
    rows.insert(rows.end(), c.own.begin(), c.own.end());
    const Result<CliOptions> parsed = ParseCommandLine(c.args, rows);
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_EQ(parsed.reason(), c.message);
  }
}

// Where a subcommand's name may stand after options given first.
TEST(LeadingOptions, SkipsOptionsAndTheirValues) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::size_t leading;
  } cases[] = {
      {"none", {"join", "12"}, 0},
      {"a flag", {"-q", "join", "12"}, 1},
      {"a value in the next argument", {"--db", "h.db", "runs"}, 2},
      {"a value after =", {"--db=h.db", "runs"}, 1},
      {"a short value glued on", {"-j8", "harvest"}, 1},
      {"a cluster ending in a value", {"-qj", "8", "harvest"}, 2},
      {"an option of another subcommand", {"--lang", "zh", "report"}, 2},
      {"a value that looks like a name", {"-o", "runs", "list.txt"}, 2},
      {"an unknown option stops", {"-x", "runs"}, 0},
      {"standard input stops", {"-", "runs"}, 0},
      {"-- stops", {"-q", "--", "runs"}, 1},
      {"a value missing at the end", {"-q", "--db"}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingOptions(c.args), c.leading) << c.name;
}

TEST(ParseRunId, DigitsFromOne) {
  EXPECT_EQ(ParseRunId("1"), 1);
  EXPECT_EQ(ParseRunId("007"), 7);
  EXPECT_EQ(ParseRunId("0"), std::nullopt);
  EXPECT_EQ(ParseRunId("-1"), std::nullopt);
  EXPECT_EQ(ParseRunId("1e3"), std::nullopt);
  EXPECT_EQ(ParseRunId("9999999999999999999"), std::nullopt);
}

// The help's words with its wrapped lines read as one.
std::string OneLine(const std::string& help) {
  std::string words;
  for (const char c : help) {
    if (c != ' ' && c != '\n') {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  return words;
}

// The help is made from the table: every row a subcommand takes is in it,
// with its default from the code.
TEST(HelpText, ShowsEveryRowWithItsDefault) {
  const std::string help = HelpText();
  for (const OptionRows* rows : {&HarvestOptionRows(), &QueryOptionRows()}) {
    for (const std::string_view row : *rows) {
      EXPECT_NE(help.find("--" + std::string(row)), std::string::npos) << row;
    }
  }
  EXPECT_NE(help.find("  -j, --jobs N        at most N requests at a time, 1 to 64 (default 4)\n"),
            std::string::npos)
      << help;
  EXPECT_NE(
      OneLine(help).find(
          "--retries N tries made again after a passing failure (time-out, refused or "
          "reset connection, HTTP 408, 500, 502, 503, 504; a 429 uses none), 0 to 20 (default: "
          "[fetch] retries in the settings file, else 2)"),
      std::string::npos)
      << help;
  // The options' lines, from the first heading on, fit 78 columns.
  for (std::size_t start = help.find("\nOutput:\n"), end; start < help.size(); start = end + 1) {
    end = help.find('\n', start + 1);
    EXPECT_LE(end - start - 1, 78u) << help.substr(start + 1, end - start - 1);
  }
}

// A user reads in the help every subcommand, every exit code, and where
// this system keeps the settings, the store and a database password.
TEST(HelpText, NamesSubcommandsExitCodesAndThisSystemsPlaces) {
  const std::string help = HelpText();
  for (const Command& command : Commands()) {
    EXPECT_NE(help.find(std::string("ruziduz-cli ") + command.name + " "), std::string::npos)
        << command.name;
  }
  for (const ExitCodeMeaning& status : kExitCodeMeanings) {
    EXPECT_NE(OneLine(help).find(std::to_string(status.code) + " " + std::string(status.meaning)),
              std::string::npos)
        << status.code;
  }
  for (const std::string& place :
       {WrittenSettingsPath(), WrittenStorePath(), std::string(PostgresPasswordFile())}) {
    EXPECT_NE(help.find(place), std::string::npos) << place << "\n" << help;
  }
  const char* const otherSystems[] = {kWindows ? "~/" : "%APPDATA%",
                                      kWindows ? "/.local/" : "%LOCALAPPDATA%"};
  for (const char* other : otherSystems) {
    EXPECT_EQ(help.find(other), std::string::npos) << other << "\n" << help;
  }
}

}  // namespace
