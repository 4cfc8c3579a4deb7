// ruziduz-cli runs: one row a stored run, oldest first.
//   run start program domains read failed keywords state
// start in UTC ("2026-12-13T09:30:00Z"); program "cli" or "window"; read
// and failed count pages; state as RunState names it.
#include "cli/commands.h"
#include "cli/query_command.h"
#include "run_report/stored_report.h"
#include "store/store_queries.h"

namespace {

Result<std::string> ListedRuns(HarvestStore& store, const CliOptions& options) {
  if (!options.arguments.empty()) {
    return Fail("runs takes no argument (\"" + options.arguments.front() + "\")");
  }
  Result<std::vector<RunSummary>> runs = ListRuns(store);
  if (!runs) return runs.failure();
  Table table{{"run", "start", "program", "domains", "read", "failed", "keywords", "state"}, {}};
  for (const RunSummary& run : *runs) {
    table.rows.push_back({static_cast<long long>(run.id), UtcTime(run.startedMs), run.program,
                          static_cast<long long>(run.domains),
                          static_cast<long long>(run.pagesRead),
                          static_cast<long long>(run.pagesFailed),
                          static_cast<long long>(run.keywords), std::string(RunState(run))});
  }
  return TableAnswer(options, table, "runs");
}

}  // namespace

int RunRunsCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {}, ListedRuns);
}
