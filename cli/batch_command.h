// ruziduz-cli: harvests the keywords of a domain list's ranking pages, many
// requests at a time, with no window. Keywords go to standard output or to
// a file; diagnostics and the progress line go to standard error.
#ifndef RUZIDUZ_CLI_BATCH_COMMAND_H_
#define RUZIDUZ_CLI_BATCH_COMMAND_H_

#include <string>
#include <vector>

// Exit codes, as scripts test them.
enum ExitCode {
  kExitAllRead = 0,        // every page was fetched and read
  kExitSomeFailed = 1,     // some page failed; each is named on standard error
  kExitUsage = 2,          // bad command line, settings, input or output
  kExitInterrupted = 130,  // SIGINT or SIGTERM
};

// Runs the command on the arguments after the program name and gives its
// exit code: the subcommand the first argument names (cli/commands.h), else
// the harvest.
int RunBatchCommand(const std::vector<std::string>& args);

#endif  // RUZIDUZ_CLI_BATCH_COMMAND_H_
