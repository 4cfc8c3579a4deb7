/*
 * Parses command-line options from one table of rows. Each row gives an option's names, argument,
 * help text, the options it excludes, and a handler that writes into CliOptions. Each subcommand
 * passes the long names it accepts; lookups search the whole table and then check that list, so
 * one table serves every subcommand. Parser walks the arguments once and applies handlers in the
 * order given, then checks exclusions and the --xlsx output rule. The same table lays out --help,
 * wrapped to 78 columns, and lets LeadingOptions measure leading options without applying them.
 */
#include "cli/options.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cli/exit_status.h"
#include "cli/platform.h"
#include "harvest/fetch_policy.h"
#include "harvest/request_policy.h"
#include "harvest/service_settings.h"
#include "harvest/store_name.h"
#include "text/decimal.h"
#include "text/message_text.h"
#include "text/number_range.h"

namespace {

// The help's layout: names in the first 22 columns, help lines to column 78.
constexpr std::size_t kHelpIndent = 22;
constexpr std::size_t kHelpWidth = 78;

using Apply = std::function<Status(CliOptions&, const std::string&)>;

// One row of the table: an option's names, its argument ("" for a flag),
// its help line and default as --help shows them, the heading it is shown
// under, the options it cannot go with (long names), and what it does with
// its value (a flag's handler gets an empty value). A handler's failure
// gives the reason without the option's name.
struct OptionRow {
  char shortName;  // 0: none
  std::string_view longName;
  std::string_view argument;
  std::string help;
  std::string defaultText;  // "default 4"; "": none shown
  std::string_view heading;
  // Exclusions checks both directions, so a pair needs to be listed in only one row: --utf8 lists
  // tsv and xlsx, while --tsv lists only xlsx.
  std::vector<std::string_view> excludes;
  Apply apply;
};

// A flag only sets its field to true, so giving it twice is the same as giving it once; the value
// is ignored.
Apply Flag(bool CliOptions::*field) {
  return [field](CliOptions& o, const std::string&) -> Status {
    o.*field = true;
    return {};
  };
}

// Repeating the same format just sets it again; two different formats are rejected later by
// Exclusions, since their rows exclude each other.
Apply Format(OutputFormat format) {
  return [format](CliOptions& o, const std::string&) -> Status {
    o.format = format;
    return {};
  };
}

// Rejects an empty value, so "--db=" is an error rather than an empty path; any other text is kept
// exactly as given.
Apply FileName(std::optional<std::string> CliOptions::*field) {
  return [field](CliOptions& o, const std::string& v) -> Status {
    if (v.empty()) return Fail("needs a file name");
    o.*field = v;
    return {};
  };
}

// Zero, and anything else ParseRunId rejects, fails with the given text quoted.
Apply RunId(std::optional<std::int64_t> CliOptions::*field) {
  return [field](CliOptions& o, const std::string& v) -> Status {
    const std::optional<std::int64_t> id = ParseRunId(v);
    if (!id) return Fail(Quoted(v) + " is not a run id");
    o.*field = id;
    return {};
  };
}

// An option standing for a line of the settings file: its value is checked
// as the file's would be, and kept to replace the file's.
Apply Setting(std::string_view section, std::string_view key) {
  // The value is applied to a throwaway ServiceSettings only to check it. What is kept is the raw
  // change, pushed in command-line order, so a repeated option's later value comes after the
  // earlier one.
  return [section, key](CliOptions& o, const std::string& v) -> Status {
    SettingChange change{std::string(section), std::string(key), v};
    ServiceSettings checked;
    if (Status applied = ApplySetting(change, checked); !applied) return applied;
    o.settings.push_back(std::move(change));
    return {};
  };
}

// The row of an option that stands for a setting of the file.
OptionRow SettingOption(std::string_view longName, std::string_view argument, std::string help,
                        std::string_view heading, std::string_view section, std::string_view key,
                        const std::string& builtIn) {
  // For section "fetch", key "retries" and builtIn "3", the default text reads "default: [fetch]
  // retries in the settings file, else 3". Such rows have no short name and exclude nothing.
  return {0,
          longName,
          argument,
          std::move(help),
          "default: [" + std::string(section) + "] " + std::string(key) +
              " in the settings file, else " + builtIn,
          heading,
          {},
          Setting(section, key)};
}

// %g drops trailing zeros, so a rate of 2.0 shows as "2" and 0.5 as "0.5" in the help.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Built once, on first use. The statics fetch and defaults supply the built-in values the help
// shows. Row order is the help's order.
const std::vector<OptionRow>& Table() {
  static const FetchSettings fetch;
  static const CliOptions defaults;
  static const std::vector<OptionRow> table = {
      {'o',
       "output",
       "FILE",
       "write FILE when the run ends (a temporary file beside it is renamed over it); "
       "otherwise the output streams to standard output",
       "",
       "Output",
       {},
       [](CliOptions& o, const std::string& v) -> Status {
         if (v.empty()) return Fail("needs a file name");
         o.output = v;
         // "-" means standard output. The name is stored and then reset, so a later "-o -" undoes
         // an earlier "-o FILE".
         if (v == "-") o.output.reset();
         return {};
       }},
      {0,
       "utf8",
       "",
       "UTF-8, each keyword or row followed by LF",
       "default: GBK, each followed by CR LF",
       "Output",
       {"tsv", "xlsx"},
       Format(OutputFormat::kUtf8)},
      {0,
       "tsv",
       "",
       "UTF-8 rows, TAB-separated, under a header",
       "",
       "Output",
       {"xlsx"},
       Format(OutputFormat::kTsv)},
      {0,
       "xlsx",
       "",
       "an Excel workbook (needs -o); the harvest's has sheets \"keywords\" (domain, page, "
       "keyword) and \"summary\" (domain, pages read, pages failed, keywords)",
       "",
       "Output",
       {},
       Format(OutputFormat::kXlsx)},
      {0,
       "unique",
       "",
       "keep only the first of repeated keywords",
       "",
       "Output",
       {},
       Flag(&CliOptions::unique)},
      {'j',
       "jobs",
       "N",
       "at most N requests at a time, 1 to " + std::to_string(kMaxJobs),
       "default " + std::to_string(defaults.jobs),
       "Network",
       {},
       [](CliOptions& o, const std::string& v) -> Status {
         // A range failure is passed up unchanged; Apply prefixes it with the option's name.
         const Result<int> jobs = NumberFromTo(v, 1, kMaxJobs);
         if (!jobs) return jobs.failure();
         o.jobs = *jobs;
         return {};
       }},
      {0,
       "timeout",
       "S",
       "each request time-out in seconds, 1 to " + std::to_string(kMaxTimeoutSeconds),
       "default " + std::to_string(defaults.timeoutSeconds),
       "Network",
       {},
       [](CliOptions& o, const std::string& v) -> Status {
         const Result<int> seconds = NumberFromTo(v, 1, kMaxTimeoutSeconds, "seconds");
         if (!seconds) return seconds.failure();
         o.timeoutSeconds = *seconds;
         return {};
       }},
      SettingOption("rank-host", "HOST", "the ranking service's host, with an optional :PORT",
                    "Network", "service", "rank_host", RankHost),
      SettingOption("keyword-host", "HOST", "the host the ranking pages link keywords to",
                    "Network", "service", "keyword_host", KeywordHost),
      SettingOption("retries", "N",
                    "tries made again after a passing failure (time-out, refused or reset "
                    "connection, HTTP 408, 500, 502, 503, 504; a 429 uses none), 0 to " +
                        std::to_string(kMaxRetries),
                    "Retries, pace and proxies", "fetch", "retries", std::to_string(fetch.retries)),
      SettingOption("retry-max-time", "S", "seconds one page's tries and waits may take",
                    "Retries, pace and proxies", "fetch", "retry_max_time",
                    std::to_string(fetch.retryMaxTimeSeconds)),
      SettingOption("rate", "R",
                    "requests started a second at most, over all jobs; lowered on 429 and 503 "
                    "and raised again on success; 0: no cap",
                    "Retries, pace and proxies", "fetch", "rate", Figure(fetch.rate)),
      SettingOption("proxy-list", "FILE",
                    "spread requests over the proxies in FILE, one "
                    "http://[USER:PASSWORD@]HOST:PORT a line, each at its own pace",
                    "Retries, pace and proxies", "fetch", "proxy_list", "none"),
      {0,
       "db",
       "STORE",
       "the harvest store: a file, or a PostgreSQL database as postgresql://USER@HOST/DBNAME "
       "or as libpq's KEYWORD=VALUE pairs; give its password in PGPASSWORD or the password "
       "file, never here, where ps shows it",
       "default: [store] path in the settings file, else " + WrittenStorePath(),
       "Store",
       {"no-db"},
       FileName(&CliOptions::db)},
      {0,
       "no-db",
       "",
       "keep nothing in the store for this run",
       "",
       "Store",
       {"resume"},
       Flag(&CliOptions::noDb)},
      {0,
       "resume",
       "",
       "continue the newest unfinished run of the same list, hosts and output options: stored "
       "pages are not fetched again, failed ones are",
       "",
       "Store",
       {},
       Flag(&CliOptions::resume)},
      {0,
       "share",
       "",
       "start a run that other programs may join (with a PostgreSQL store: --db "
       "postgresql://USER@HOST/DB); it names the join command and writes the whole output; with "
       "--resume, offers again what is not done and the domains whose pages failed",
       "",
       "Store",
       {"no-db"},
       Flag(&CliOptions::share)},
      {0,
       "from",
       "RUN",
       "changes: the older run",
       "default: each domain's newest finished or partial run before --to",
       "Runs",
       {},
       RunId(&CliOptions::from)},
      {0,
       "to",
       "RUN",
       "changes: the newer run",
       "default: the newest finished or partial run",
       "Runs",
       {},
       RunId(&CliOptions::to)},
      {0,
       "run",
       "RUN",
       "report: the run to report",
       "default: the newest finished or partial run",
       "Runs",
       {},
       RunId(&CliOptions::run)},
      {0,
       "lang",
       "zh|en",
       "report: the page's language, zh (Simplified Chinese) or en (English)",
       "default: the user's, zh when the locale or the Windows display language is Chinese, "
       "else en",
       "Runs",
       {},
       [](CliOptions& o, const std::string& v) -> Status {
         // Only the exact lower-case codes are accepted.
         if (v == "zh") {
           o.language = ReportLanguage::kChinese;
         } else if (v == "en") {
           o.language = ReportLanguage::kEnglish;
         } else {
           return Fail(Quoted(v) + " is not zh or en");
         }
         return {};
       }},
      {'q',
       "quiet",
       "",
       "no progress line on standard error",
       "",
       "Other",
       {},
       Flag(&CliOptions::quiet)},
      {'v',
       "verbose",
       "",
       "a database server's error also with its detail, hint and place in the statement, "
       "on a second line",
       "",
       "Other",
       {},
       Flag(&CliOptions::verbose)},
      {'h',
       "help",
       "",
       "this text",
       "",
       "Other",
       {},
       [](CliOptions& o, const std::string&) -> Status {
         // Help wins over version whichever comes first; see the version handler.
         o.action = CliOptions::Action::kHelp;
         return {};
       }},
      {0,
       "version",
       "",
       "the version",
       "",
       "Other",
       {},
       [](CliOptions& o, const std::string&) -> Status {
         // Version is chosen only when help was not asked for, so "--help --version" and
         // "--version --help" both show the help.
         if (o.action != CliOptions::Action::kHelp) o.action = CliOptions::Action::kVersion;
         return {};
       }},
  };
  return table;
}

// rows holds long names, so a row belongs to a subcommand exactly when its long name is in that
// list.
bool Takes(const OptionRows& rows, std::string_view longName) {
  return std::find(rows.begin(), rows.end(), longName) != rows.end();
}

// The table's row of an option, whichever subcommand takes it; each name
// stands in one row.
const OptionRow* AnyLong(std::string_view name) {
  for (const OptionRow& row : Table()) {
    if (name == row.longName) return &row;
  }
  return nullptr;
}

const OptionRow* AnyShort(char name) {
  for (const OptionRow& row : Table()) {
    // A shortName of 0 marks no short name, so a NUL character in a cluster never matches a row.
    if (row.shortName != 0 && name == row.shortName) return &row;
  }
  return nullptr;
}

// The row when the subcommand's rows hold it.
const OptionRow* FindLong(const OptionRows& rows, std::string_view name) {
  // The whole table is searched first, then the subcommand's list. An option of another subcommand
  // therefore gives nullptr, just like a name that no row has.
  const OptionRow* row = AnyLong(name);
  return row && Takes(rows, row->longName) ? row : nullptr;
}

const OptionRow* FindShort(const OptionRows& rows, char name) {
  const OptionRow* row = AnyShort(name);
  return row && Takes(rows, row->longName) ? row : nullptr;
}

// How many arguments the option at args[at] takes up, its value included;
// 0 when it is none of the table's.
std::size_t OptionLength(const std::vector<std::string>& args, std::size_t at) {
  const std::string& arg = args[at];
  if (arg.starts_with("--")) {
    // For "--jobs=8", equals is 6 and the name is "jobs". With no '=', equals is npos, and npos -
    // 2 as a length takes the rest of the argument.
    const std::size_t equals = arg.find('=');
    const OptionRow* row = AnyLong(std::string_view(arg).substr(2, equals - 2));
    if (!row) return 0;
    // A flag, or a value joined by '=', fills one argument; "--jobs 8" fills two.
    return row->argument.empty() || equals != std::string::npos ? 1 : 2;
  }
  // A lone "-", or a word not starting with '-', is not an option.
  if (arg.size() < 2 || arg[0] != '-') return 0;
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const OptionRow* row = AnyShort(arg[i]);
    if (!row) return 0;
    // The first letter that takes a value ends the cluster: "-qj8" is one argument, while "-qj"
    // also takes the next one.
    if (!row->argument.empty()) return i + 1 < arg.size() ? 1 : 2;
  }
  // Every letter was a flag, so the cluster fills just this argument.
  return 1;
}

// Walks the arguments, keeping the index of the next unread one.
class Parser {
 public:
  Parser(const std::vector<std::string>& args, const OptionRows& rows) : args_(args), rows_(rows) {}

  Result<CliOptions> Run() {
    // After "--", every argument is positional, even one starting with '-'.
    bool optionsEnded = false;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      Status step;
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && AsksForHelp(arg)) {
        options_.action = CliOptions::Action::kHelp;
      } else if (!optionsEnded && arg.starts_with("--")) {
        step = Long(arg);
      } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
        step = ShortCluster(arg);
      } else {
        options_.arguments.push_back(arg);
      }
      // The first failing option stops parsing; later arguments are never read.
      if (!step) return step.failure();
    }
    // Help and version skip the exclusion and --xlsx checks, so --help works even beside options
    // that conflict.
    if (options_.action != CliOptions::Action::kRun) return options_;
    if (Status excluded = Exclusions(); !excluded) return excluded.failure();
    // A workbook is binary and written whole at the end: to a terminal it is
    // noise, and through a pipe it would lose the atomic replacement.
    if (options_.format == OutputFormat::kXlsx && !options_.output) {
      return Fail("option --xlsx needs -o FILE: a workbook is not written to standard output");
    }
    return options_;
  }

 private:
  // "--name" or "--name=value".
  Status Long(const std::string& arg) {
    // The first '=' splits the argument, so "--output=a=b" gives the name "output" and the value
    // "a=b".
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionRow* row = FindLong(rows_, name);
    // The lookup uses this subcommand's rows, so an option that belongs only to another subcommand
    // is reported as unknown.
    if (!row) return Fail("unknown option " + Quoted("--" + name));
    const std::string shown = "option --" + name;
    if (row->argument.empty()) {
      // "--quiet=1" is refused rather than having its value ignored.
      if (equals != std::string::npos) return Fail(shown + " takes no value");
      return Apply(*row, shown, "");
    }
    if (equals != std::string::npos) return Apply(*row, shown, arg.substr(equals + 1));
    return ApplyNext(*row, shown);
  }

  // "-q", "-j8", "-qj 8": flags until one that takes a value, which takes the
  // rest of the argument or, when nothing is left, the next argument.
  Status ShortCluster(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const OptionRow* row = FindShort(rows_, arg[i]);
      if (!row) return Fail("unknown option " + Quoted(std::string("-") + arg[i]));
      const std::string shown = std::string("option -") + arg[i];
      if (row->argument.empty()) {
        // Each flag is applied as soon as it is met. In "-qx", -q is already applied when x proves
        // unknown, but the whole parse fails anyway.
        if (Status applied = Apply(*row, shown, ""); !applied) return applied;
        continue;
      }
      // The value is the rest of the argument: "-j8" gives "8", and "-oj" gives -o the file name
      // "j".
      if (i + 1 < arg.size()) return Apply(*row, shown, arg.substr(i + 1));
      return ApplyNext(*row, shown);
    }
    return {};
  }

  Status ApplyNext(const OptionRow& row, const std::string& shown) {
    // A value-taking option at the end of the arguments fails. The next argument is taken even
    // when it starts with '-', so "-o -q" names a file "-q".
    if (next_ >= args_.size()) return Fail(shown + " needs a value");
    return Apply(row, shown, args_[next_++]);
  }

  Status Apply(const OptionRow& row, const std::string& shown, const std::string& value) {
    // given_ records each row once, at its first use. Repeating an option therefore never makes it
    // exclude itself, and Exclusions sees options in the order first given.
    if (std::find(given_.begin(), given_.end(), &row) == given_.end()) given_.push_back(&row);
    if (Status applied = row.apply(options_, value); !applied) {
      return Fail(shown + ": " + applied.reason());
    }
    return {};
  }

  // The first two options given that exclude each other, in the order given.
  Status Exclusions() const {
    // Each option is checked only against those given before it, so each pair is tried once and
    // the earlier one is named first. For "--tsv --utf8", utf8's row lists tsv, giving "options
    // --tsv and --utf8 exclude each other".
    for (const OptionRow* later : given_) {
      for (const OptionRow* earlier : given_) {
        if (earlier == later) break;
        const auto excludes = [](const OptionRow* a, const OptionRow* b) {
          return std::find(a->excludes.begin(), a->excludes.end(), b->longName) !=
                 a->excludes.end();
        };
        if (excludes(earlier, later) || excludes(later, earlier)) {
          return Fail("options --" + std::string(earlier->longName) + " and --" +
                      std::string(later->longName) + " exclude each other");
        }
      }
    }
    return {};
  }

  const std::vector<std::string>& args_;
  const OptionRows& rows_;
  std::size_t next_ = 0;
  std::vector<const OptionRow*> given_;  // each row once, in the order first given
  CliOptions options_;
};

// Appends text as words wrapped to the help's width, the first line after
// column, every other one at indent.
void AppendWrapped(const std::string& text, std::size_t column, std::size_t indent,
                   std::string& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - start;
    // A word moves to a new line when it would pass column 78 and the line already holds a word. A
    // word at the start of a line is written whole, even if longer than the width. The caller
    // supplies any spacing before the first word.
    if (column > indent && column + 1 + word > kHelpWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out.append(text, start, word);
    column += word;
    // Skips the space. Two spaces in a row make an empty word, which is written as one extra
    // space.
    start = end + 1;
  }
  out += '\n';
}

// A row's names and argument: "-j, --jobs N", "--utf8".
std::string Usage(const OptionRow& row) {
  std::string usage = row.shortName ? std::string("-") + row.shortName + ", " : "";
  usage += "--" + std::string(row.longName);
  if (!row.argument.empty()) usage += " " + std::string(row.argument);
  return usage;
}

// One entry as --help shows it: its name indented, its text from the help's
// indent on, or on the next line when the name reaches it.
void AppendHelpEntry(const std::string& name, const std::string& text, std::string& out) {
  out += name;
  std::size_t column = name.size();
  // The text needs at least two spaces after the name. "  -j, --jobs N" (14 columns) is padded to
  // column 22, while a name of 21 columns or more puts the text on the next line, indented 22.
  if (column + 2 > kHelpIndent) {
    out += '\n';
    column = 0;
  }
  out += std::string(kHelpIndent - column, ' ');
  AppendWrapped(text, kHelpIndent, kHelpIndent, out);
}

// One row as --help shows it: "  -j, --jobs N        at most N ...", a long
// name alone set under the others' long names.
void AppendHelpRow(const OptionRow& row, std::string& out) {
  std::string help = row.help;
  if (!row.defaultText.empty()) help += " (" + row.defaultText + ")";
  // A row with no short name is indented six spaces, so its "--" lines up with the "--" after "
  // -x, ".
  AppendHelpEntry((row.shortName ? "  " : "      ") + Usage(row), help, out);
}

}  // namespace

// Every table row except from, to, run and lang. The order here does not matter, since lookups use
// std::find and the help follows the table.
const OptionRows& HarvestOptionRows() {
  static const OptionRows rows = {
      "output",    "utf8",         "tsv",     "xlsx",           "unique",  "jobs",       "timeout",
      "rank-host", "keyword-host", "retries", "retry-max-time", "rate",    "proxy-list", "db",
      "no-db",     "resume",       "share",   "quiet",          "verbose", "help",       "version"};
  return rows;
}

const OptionRows& QueryOptionRows() {
  static const OptionRows rows = {"db", "output", "utf8", "tsv", "xlsx", "verbose", "help"};
  return rows;
}

// Counts the arguments taken by options at the front. It stops at "--", at the first argument that
// is no table option of any subcommand, or at an option whose value is missing. Values are neither
// checked nor applied. For {"-j", "8", "show", "5"} it gives 2; for {"-j"} alone it gives 0.
std::size_t LeadingOptions(const std::vector<std::string>& args) {
  std::size_t at = 0;
  while (at < args.size() && args[at] != "--") {
    const std::size_t length = OptionLength(args, at);
    if (length == 0 || at + length > args.size()) break;
    at += length;
  }
  return at;
}

Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args, const OptionRows& rows) {
  return Parser(args, rows).Run();
}

Result<CliOptions> ParseOptions(const std::vector<std::string>& args) {
  Result<CliOptions> parsed = ParseCommandLine(args, HarvestOptionRows());
  if (!parsed) return parsed;
  const std::vector<std::string>& arguments = parsed->arguments;
  // Only the first positional is accepted, and the error names the second.
  if (arguments.size() > 1) {
    return Fail("unexpected argument " + Quoted(arguments[1]) + ": one DOMAINS_FILE at most");
  }
  if (!arguments.empty()) {
    // As -o "": an empty name names no file; "-" is standard input.
    if (arguments.front().empty()) {
      return Fail("DOMAINS_FILE: an empty argument names no file (\"-\" reads standard input)");
    }
    parsed->input = arguments.front();
  }
  return parsed;
}

// Zero, or anything DecimalDigits does not accept, gives no id.
std::optional<std::int64_t> ParseRunId(std::string_view text) {
  const std::optional<std::int64_t> id = DecimalDigits(text);
  if (!id || *id < 1) return std::nullopt;
  return id;
}

// The output options as a command line would give them: kTsv with unique gives "--tsv --unique",
// and any other format with unique gives just "--unique".
std::string OutputOptionsText(OutputFormat format, bool unique) {
  std::string text = format == OutputFormat::kTsv    ? "--tsv"
                     : format == OutputFormat::kUtf8 ? "--utf8"
                     : format == OutputFormat::kXlsx ? "--xlsx"
                                                     : "";
  if (unique) text += text.empty() ? "--unique" : " --unique";
  return text;
}

// Every row's usage, whichever subcommand takes it.
std::vector<std::string> OptionUsages() {
  std::vector<std::string> usages;
  for (const OptionRow& row : Table()) usages.push_back(Usage(row));
  return usages;
}

std::string HelpText() {
  std::string text = R"(Usage: ruziduz-cli [OPTIONS] [DOMAINS_FILE]
       ruziduz-cli harvest [OPTIONS] [DOMAINS_FILE]
       ruziduz-cli --share --db postgresql://... [OPTIONS] [DOMAINS_FILE]
       ruziduz-cli join RUN --db postgresql://... [NETWORK OPTIONS]
       ruziduz-cli runs [--db STORE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli show RUN [--db STORE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli changes [--from RUN] [--to RUN] [DOMAIN...] [--db STORE] [...]
       ruziduz-cli gap DOMAIN COMPETITOR... [--db STORE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli report [--run RUN] [--lang zh|en] [DOMAIN...] [--db STORE] -o FILE.html
)";
  // The paragraphs name this system's own places, so they are wrapped here.
  const std::string paragraphs[] = {
      "Harvests the keywords of each domain's ranking pages, many requests at a time. "
      "DOMAINS_FILE holds one domain a line (UTF-8, else GBK); \"-\" or none reads standard "
      "input. Every page is kept in the harvest store as it is read (by default " +
          WrittenStorePath() +
          "). runs lists the stored runs, show writes a run out again, changes gives the "
          "keywords new and lost between two runs, gap the keywords competitors have and DOMAIN "
          "lacks, and report writes a run (by default the newest finished or partial one) as an "
          "HTML page of charts and tables that opens offline, in Chinese for a user whose "
          "language is Chinese and in English otherwise. --xlsx writes any of them but report as "
          "an Excel workbook. The settings file is " +
          WrittenSettingsPath() + ".",
      "A team shares one store in PostgreSQL (its server is waited for 10 s); give the password "
      "in PGPASSWORD or the password file (" +
          std::string(PostgresPasswordFile()) +
          "), not in the URI, where ps shows it. harvest --share starts a run that programs on "
          "other machines take part in with join, each with its own network options; the starter "
          "writes the whole output.",
  };
  // Each paragraph follows a blank line and wraps from column 0.
  for (const std::string& paragraph : paragraphs) {
    text += '\n';
    AppendWrapped(paragraph, 0, 0, text);
  }
  text += '\n';
  std::string_view heading;
  // A heading is printed whenever it differs from the previous row's, so the table must keep rows
  // with the same heading together.
  for (const OptionRow& row : Table()) {
    if (row.heading != heading) {
      heading = row.heading;
      text += std::string(heading) + ":\n";
    }
    AppendHelpRow(row, text);
  }
  text += "\nExit status:\n";
  // Each exit code is shown like an option entry: "  0" is padded, and its meaning starts at
  // column 22.
  for (const ExitCodeMeaning& status : kExitCodeMeanings) {
    AppendHelpEntry("  " + std::to_string(status.code), std::string(status.meaning), text);
  }
  return text;
}
