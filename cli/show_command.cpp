// ruziduz-cli show RUN: the stored run written out again, in the form the
// options ask for, byte for byte what the run wrote in that form: its pages
// in the order it delivered them, with the run's own --unique.
#include "cli/commands.h"
#include "cli/keyword_output.h"
#include "cli/query_command.h"
#include "run_report/keyword_workbook.h"
#include "store/store_queries.h"

namespace {

Result<std::string> ShownRun(HarvestStore& store, const CliOptions& options) {
  if (options.arguments.size() != 1) return Fail("show takes one RUN (a run id from 'runs')");
  const std::optional<std::int64_t> id = ParseRunId(options.arguments.front());
  if (!id) return Fail("\"" + options.arguments.front() + "\" is not a run id");
  Result<std::optional<RunSummary>> run = FindRun(store, *id);
  if (!run) return run.failure();
  if (!*run) return Fail("no run " + std::to_string(*id) + " in " + store.shownName());
  const bool unique = (*run)->unique;
  if (options.format == OutputFormat::kXlsx) {
    if (Status written = WriteStoredRunWorkbook(store, *id, unique, options.workbookPath);
        !written) {
      return written.failure();
    }
    return std::string();
  }
  KeywordWriter writer(options.format, unique, options.outputToTerminal);
  std::string out = writer.Header();
  const Status read = ForEachStoredPage(
      store, *id, [&](StoredPage&& stored) { writer.AppendPage(stored.page, out); });
  if (!read) return read.failure();
  return out;
}

}  // namespace

int RunShowCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {}, ShownRun);
}
