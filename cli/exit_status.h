// The batch command's exit codes, as scripts test them, each with what it
// means in the words --help prints; the manual page and the README are
// checked against these words, so this is their one home.
#ifndef RUZIDUZ_CLI_EXIT_STATUS_H_
#define RUZIDUZ_CLI_EXIT_STATUS_H_

#include <string_view>

enum ExitCode {
  kExitAllRead = 0,
  kExitSomeFailed = 1,
  kExitUsage = 2,
  kExitInterrupted = 130,  // SIGINT or SIGTERM; Ctrl-C, Ctrl-Break or a closed console on Windows
};

struct ExitCodeMeaning {
  ExitCode code;
  std::string_view meaning;  // a clause, lower case first
};

// Every exit code, lowest first.
inline constexpr ExitCodeMeaning kExitCodeMeanings[] = {
    {kExitAllRead, "every page was fetched and read"},
    {kExitSomeFailed, "some page failed after its tries, each named on standard error"},
    {kExitUsage,
     "a usage error, bad settings, unreadable input, unwritable output, a store that cannot be "
     "used, a query that cannot be answered, or a run stopped early because no request could "
     "work"},
    {kExitInterrupted, "interrupted"},
};

#endif  // RUZIDUZ_CLI_EXIT_STATUS_H_
