// The command line of the store's subcommands (runs, show, changes, gap):
// the store, where the output goes and in which form, and for changes the
// two runs; everything else is an argument of the subcommand. The same
// GNU forms as the harvest's options ("--db FILE", "--db=FILE", "-oFILE",
// "--" ending the options), parsed with no side effect.
#ifndef RUZIDUZ_CLI_QUERY_OPTIONS_H_
#define RUZIDUZ_CLI_QUERY_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "base/result.h"

struct QueryOptions {
  bool help = false;
  std::optional<std::string> db;      // absent: the settings' or default store
  std::optional<std::string> output;  // absent: standard output
  OutputFormat format = OutputFormat::kGbk;
  std::optional<std::int64_t> from, to;  // changes only
  std::optional<std::int64_t> run;       // report only
  std::vector<std::string> arguments;    // in order
  // With --xlsx, where the answer writes its workbook: the temporary file
  // that becomes -o's file once the answer is whole. Set by RunQueryCommand.
  std::string workbookPath;
};

// Parses the arguments after the subcommand's name; --from and --to only
// when withRunRange, --run only when withRun. Fails naming
// the option otherwise, and for --xlsx without -o FILE.
Result<QueryOptions> ParseQueryOptions(const std::vector<std::string>& args, bool withRunRange,
                                       bool withRun = false);

// A run id as the user writes it: decimal digits, 1 or more; none otherwise.
std::optional<std::int64_t> ParseRunId(const std::string& text);

#endif  // RUZIDUZ_CLI_QUERY_OPTIONS_H_
