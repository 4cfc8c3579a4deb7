// ruziduz-cli: harvests the keywords of a domain list's ranking pages, many
// requests at a time, with no window. Keywords go to standard output or to
// a file; diagnostics and the progress line go to standard error.
#ifndef RUZIDUZ_CLI_BATCH_COMMAND_H_
#define RUZIDUZ_CLI_BATCH_COMMAND_H_

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/exit_status.h"
#include "cli/platform.h"

class HarvestStore;

// The program's name, as messages and the resume line start.
inline constexpr char kProgram[] = "ruziduz-cli";

// Writes "ruziduz-cli: message" on standard error and gives kExitUsage.
int Refuse(const std::string& message);
// Refuse with failure's reason; with verbose (-v) and a detail, the detail
// follows on a line of its own, indented.
int Refuse(const Failure& failure, bool verbose);
// The words Refuse writes for failure, each line ending in a line break.
std::string FailureLines(const Failure& failure, bool verbose);
// A password in the store's name on the command line shows in ps to every
// user of the machine for the whole run: warns of it on standard error,
// naming where libpq finds a password instead. Nothing for another name.
void WarnOfPasswordInArguments(const std::optional<std::string>& storeName);
// A store reached over TLS without verifying its server: warns on standard
// error, one line, with how to verify it. Nothing for another store.
void WarnOfUnverifiedStore(HarvestStore& store);
// A command line that cannot run: the reason, then a pointer to --help.
int RefuseUsage(const std::string& reason);
// The exit code once a command's whole answer was written to standard
// output: kExitAllRead; kExitUsage and nothing said when the reader has gone
// (the answer is not whole, but the reader chose so); Refuse when it failed.
int ExitAfterWriting(const Result<Delivery>& written);
// --help: the help text on standard output.
int WriteHelp();

// Runs the command on the arguments after the program name and gives its
// exit code: the subcommand the first argument names (cli/commands.h), else
// the harvest.
int RunBatchCommand(const std::vector<std::string>& args);

#endif  // RUZIDUZ_CLI_BATCH_COMMAND_H_
