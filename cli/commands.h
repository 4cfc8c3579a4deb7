// The subcommands of ruziduz-cli, each in a file of its own: the harvest
// (also the bare form, `ruziduz-cli [OPTIONS] [DOMAINS_FILE]`) and the
// store's queries. A new subcommand is one more file and one more row of
// Commands().
#ifndef RUZIDUZ_CLI_COMMANDS_H_
#define RUZIDUZ_CLI_COMMANDS_H_

#include <string>
#include <vector>

// Each takes the arguments after its name and gives the exit code.
using CommandRun = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  CommandRun run;
};

// The subcommands by name, "harvest" first.
const std::vector<Command>& Commands();

int RunHarvestCommand(const std::vector<std::string>& args);
int RunRunsCommand(const std::vector<std::string>& args);
int RunShowCommand(const std::vector<std::string>& args);
int RunChangesCommand(const std::vector<std::string>& args);
int RunGapCommand(const std::vector<std::string>& args);
int RunReportCommand(const std::vector<std::string>& args);
int RunJoinCommand(const std::vector<std::string>& args);

#endif  // RUZIDUZ_CLI_COMMANDS_H_
