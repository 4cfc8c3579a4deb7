// The batch command's command line, parsed with no side effect: what to read,
// what to write and how, how many requests at once, and which service.
//
// Accepted forms, GNU style: long options as "--name VALUE" or
// "--name=VALUE"; short ones as "-j 8" or "-j8", and flags bundled ("-qj8");
// "--" ends the options; "-" alone is an argument (standard input). A later
// option replaces an earlier one. At most one DOMAINS_FILE. --xlsx needs
// -o FILE: a workbook never goes to standard output.
#ifndef RUZIDUZ_CLI_OPTIONS_H_
#define RUZIDUZ_CLI_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "harvest/request_policy.h"
#include "harvest/result.h"

enum class OutputFormat {
  kGbk,   // GBK, each keyword followed by CR LF: the window's export
  kUtf8,  // UTF-8, each keyword followed by LF
  kTsv,   // UTF-8 rows "domain TAB page TAB keyword" under a header row
  kXlsx,  // an Excel workbook; only with an output file
};

struct CliOptions {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::string input = "-";            // "-": standard input
  std::optional<std::string> output;  // absent: standard output
  OutputFormat format = OutputFormat::kGbk;
  bool unique = false;
  int jobs = 4;                                 // requests in flight, 1..kMaxJobs
  int timeoutSeconds = kDefaultTimeoutSeconds;  // each of the four request time-outs
  std::optional<std::string> rankHost;
  std::optional<std::string> keywordHost;
  bool quiet = false;
  // The fetch policy's settings; absent: the settings file's, else the
  // defaults (harvest/fetch_policy.h).
  std::optional<int> retries;
  std::optional<int> retryMaxTimeSeconds;
  std::optional<double> rate;
  std::optional<std::string> proxyList;
  // The harvest store: --db FILE, else the settings' or default file;
  // --no-db turns it off for the run.
  std::optional<std::string> db;
  bool noDb = false;
  // Continue the newest unfinished run of the same list, hosts and output
  // options.
  bool resume = false;
  // Start a run that other programs may join (harvest --share).
  bool share = false;
};

// Parses the arguments after the program name. --help and --version win over
// every other option once the whole line parses. A command line that cannot
// run fails, the reason naming the option or argument
// ("option -j: \"0\" is not a number from 1 to 64").
Result<CliOptions> ParseOptions(const std::vector<std::string>& args);

// The text --help prints, ending in a line break.
std::string HelpText();

// The options that change the output bytes, as text ("--tsv --unique"; ""
// for the default), which the store keeps with a run.
std::string OutputOptionsText(OutputFormat format, bool unique);

#endif  // RUZIDUZ_CLI_OPTIONS_H_
