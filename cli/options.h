// The batch command's command line, parsed with no side effect: one table of
// options for every subcommand, each row with its names, its argument, its
// help line and its default. Each subcommand says which rows it takes; the
// help text is made from the table.
//
// Accepted forms, GNU style: long options as "--name VALUE" or
// "--name=VALUE"; short ones as "-j 8" or "-j8", and flags bundled ("-qj8");
// "--" ends the options; "-" alone is an argument (standard input). A later
// option replaces an earlier one, but options that exclude each other (two
// formats, --db and --no-db) are refused together, naming both. --xlsx needs
// -o FILE: a workbook never goes to standard output.
#ifndef RUZIDUZ_CLI_OPTIONS_H_
#define RUZIDUZ_CLI_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "harvest/request_policy.h"
#include "harvest/service_settings.h"
#include "report/report_input.h"

enum class OutputFormat {
  kGbk,   // GBK, each keyword followed by CR LF: the window's export
  kUtf8,  // UTF-8, each keyword followed by LF
  kTsv,   // UTF-8 rows "domain TAB page TAB keyword" under a header row
  kXlsx,  // an Excel workbook; only with an output file
};

// What a command line sets; a subcommand reads the fields of the rows it
// takes.
struct CliOptions {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::vector<std::string> arguments;  // the other arguments, in order
  std::string input = "-";             // the harvest's DOMAINS_FILE; "-": standard input
  std::optional<std::string> output;   // absent: standard output
  OutputFormat format = OutputFormat::kGbk;
  bool unique = false;
  int jobs = 4;                                 // requests in flight, 1..kMaxJobs
  int timeoutSeconds = kDefaultTimeoutSeconds;  // each of the four request time-outs
  bool quiet = false;
  bool verbose = false;  // a store's failure with its detail (a server's hint)
  // The options that stand for a line of the settings file (the hosts, the
  // fetch policy), in order; they replace the file's values.
  std::vector<SettingChange> settings;
  // The harvest store: --db FILE, else the settings' or default file;
  // --no-db turns it off for the run.
  std::optional<std::string> db;
  bool noDb = false;
  // Continue the newest unfinished run of the same list, hosts and output
  // options.
  bool resume = false;
  // Start a run that other programs may join (harvest --share).
  bool share = false;
  std::optional<std::int64_t> from, to;    // changes
  std::optional<std::int64_t> run;         // report
  std::optional<ReportLanguage> language;  // report; none: the user's
  // With --xlsx, where a store subcommand's answer writes its workbook: the
  // temporary file that becomes -o's file once the answer is whole. Set by
  // RunQueryCommand, never by an option.
  std::string workbookPath;
  // Whether a store subcommand's answer goes to a terminal, which gets the
  // text from outside escaped. Set by RunQueryCommand, never by an option.
  bool outputToTerminal = false;
};

// The rows of the option table a subcommand takes, by long name.
using OptionRows = std::vector<std::string_view>;

// The harvest's rows; those every store subcommand takes (--db, -o, the
// formats, --help).
const OptionRows& HarvestOptionRows();
const OptionRows& QueryOptionRows();

// Parses the arguments after a subcommand's name, taking the options of
// rows and keeping every other argument in order. --help and --version win
// over every other option once the whole line parses. A command line that
// cannot run fails, the reason naming the option or argument
// ("option -j: \"0\" is not a number from 1 to 64"; "options --utf8 and
// --tsv exclude each other").
Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args, const OptionRows& rows);

// The harvest's command line: ParseCommandLine with its rows, and at most
// one argument, the DOMAINS_FILE (not empty), as input.
Result<CliOptions> ParseOptions(const std::vector<std::string>& args);

// How many of the first arguments are options of any subcommand, with their
// values ("-q", "--db FILE", "-j8", "--db=FILE"): a subcommand named after
// them takes them as its own (`ruziduz-cli -q join 12`). Stops at the first
// argument that is no known option, at "-" and at "--".
std::size_t LeadingOptions(const std::vector<std::string>& args);

// A run id as the user writes it: decimal digits, 1 or more; none otherwise.
std::optional<std::int64_t> ParseRunId(std::string_view text);

// The text --help prints, ending in a line break: the usage, this system's
// places of the settings file and the store, the table's rows and the exit
// codes.
std::string HelpText();

// Every option of the table as the help names it, in the table's order:
// "-j, --jobs N", "--utf8", "--lang zh|en". The manual page and the README
// are checked against these.
std::vector<std::string> OptionUsages();

// The options that change the output bytes, as text ("--tsv --unique"; ""
// for the default), which the store keeps with a run.
std::string OutputOptionsText(OutputFormat format, bool unique);

#endif  // RUZIDUZ_CLI_OPTIONS_H_
