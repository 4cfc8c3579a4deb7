// ruziduz-cli report [--run RUN] [--lang zh|en] [DOMAIN...] -o FILE.html: the
// HTML report of a stored run (default: the newest finished or partial one),
// of every domain of its list or of the named ones: keywords per domain,
// shared keywords, new and lost keywords against each domain's previous run
// (compared by the store, as `changes` compares them), and every keyword in
// a table; in the language --lang names, else the user's. A named domain
// that is not in the run is refused, naming it.
#include "cli/batch_command.h"
#include "cli/commands.h"
#include "cli/query_command.h"
#include "harvest/user_language.h"
#include "report/html_report.h"
#include "run_report/stored_report.h"

namespace {

Result<std::string> Report(HarvestStore& store, const CliOptions& options) {
  if (!options.output) return Fail("report needs -o FILE.html");
  if (options.format != OutputFormat::kGbk) {
    return Fail("report writes HTML: --utf8, --tsv and --xlsx do not apply");
  }
  std::vector<Text> named;
  for (const std::string& arg : options.arguments) {
    Result<Text> domain = DomainArgument(arg);
    if (!domain) return domain.failure();
    named.push_back(*domain);
  }
  const Result<RunSummary> run = ChosenRun(store, options.run, "--run");
  if (!run) return run.failure();
  const Result<ReportInput> input =
      StoredReportInput(store, *run, named,
                        options.language.value_or(UserReadsChinese() ? ReportLanguage::kChinese
                                                                     : ReportLanguage::kEnglish));
  if (!input) return input.failure();
  ReportLimits limits;
  limits.keywordCommand = std::string(kProgram) + " show " + std::to_string(run->id) + " --db " +
                          CommandWord(store.shownName()) + " --tsv";
  return WriteFilesBesidePage(*input, *options.output, limits);
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {"run", "lang"}, Report);
}
