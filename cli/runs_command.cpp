// ruziduz-cli runs: one row a stored run, oldest first.
//   run start program domains read failed keywords state
// start in UTC ("2026-12-13T09:30:00Z"); program "cli" or "window"; read
// and failed count pages; state "finished" once every page was read,
// "unfinished" otherwise (running, killed, interrupted or with failed
// pages).
#include "cli/commands.h"
#include "cli/query_command.h"
#include "store/store_queries.h"

namespace {

Result<std::string> ListedRuns(HarvestStore& store, const QueryOptions& options) {
  if (!options.arguments.empty()) {
    return Fail("runs takes no argument (\"" + options.arguments.front() + "\")");
  }
  Result<std::vector<RunSummary>> runs = ListRuns(store);
  if (!runs) return runs.failure();
  Table table{{"run", "start", "program", "domains", "read", "failed", "keywords", "state"}, {}};
  for (const RunSummary& run : *runs) {
    table.rows.push_back({std::to_string(run.id), UtcTime(run.startedMs), run.program,
                          std::to_string(run.domains), std::to_string(run.pagesRead),
                          std::to_string(run.pagesFailed), std::to_string(run.keywords),
                          run.finished ? "finished" : "unfinished"});
  }
  return TableAnswer(options, table, "runs", {0, 3, 4, 5, 6});
}

}  // namespace

int RunRunsCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, false, ListedRuns);
}
