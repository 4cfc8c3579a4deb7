// ruziduz-cli report [--run RUN] [--lang zh|en] [DOMAIN...] -o FILE.html: the
// HTML report of a stored run (default: the newest finished or partial one),
// of every domain of its list or of the named ones: keywords per domain,
// shared keywords, new and lost keywords against each domain's previous run
// (compared by the store, as `changes` compares them), and every keyword in
// a table; in the language --lang names, else the user's. A named domain
// that is not in the run is refused, naming it.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "cli/batch_command.h"
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/platform.h"
#include "cli/query_command.h"
#include "files/replacement_file.h"
#include "harvest/shown_keywords.h"
#include "report/report_files.h"
#include "store/store_queries.h"

namespace {

std::string RunName(std::int64_t run) { return "run " + std::to_string(run); }

// Which places of the run's list the report covers, in list order: all of
// them, or those of the named domains.
Result<std::vector<std::size_t>> ChosenPlaces(const std::vector<Text>& list,
                                              const std::vector<Text>& named, std::int64_t run) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (named.empty() || std::find(named.begin(), named.end(), list[i]) != named.end()) {
      places.push_back(i);
    }
  }
  for (const Text& domain : named) {
    if (std::find(list.begin(), list.end(), domain) == list.end()) {
      return Fail(DomainForMessage(domain) + ": not in " + RunName(run));
    }
  }
  return places;
}

// The run as the report's heading tells of it; its state in the store's
// word for it.
ReportRun RunFacts(const RunSummary& run) {
  const std::string_view state = RunState(run);
  return {run.id, UtcTime(run.startedMs), run.program == kProgramWindow,
          state == "finished"  ? ReportRunState::kFinished
          : state == "partial" ? ReportRunState::kPartial
                               : ReportRunState::kUnfinished,
          run.hosts.rankHost};
}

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
  const std::int64_t id = run->id;
  Result<std::vector<Text>> list = store.RunDomains(id);
  if (!list) return list.failure();
  Result<std::vector<std::size_t>> places = ChosenPlaces(*list, named, id);
  if (!places) return places.failure();

  ReportInput input;
  input.language = options.language.value_or(UserReadsChinese() ? ReportLanguage::kChinese
                                                                : ReportLanguage::kEnglish);
  input.run = RunFacts(*run);
  // The report's domain for each place of the list, or -1.
  std::vector<int> domainAt(list->size(), -1);
  for (const std::size_t place : *places) {
    domainAt[place] = static_cast<int>(input.domains.size());
    input.domains.push_back({DomainUtf8((*list)[place]), {}, std::nullopt});
  }
  const Status read = ForEachStoredPage(store, id, [&](StoredPage&& stored) {
    if (stored.position >= domainAt.size() || domainAt[stored.position] < 0) return;
    input.domains[domainAt[stored.position]].pages.push_back(
        {stored.page.request.page, ShownKeywords(stored.page.keywords), stored.page.failure});
  });
  if (!read) return read.failure();

  // Changes come once a domain; a domain listed again shows its first
  // place's.
  std::unordered_map<std::string_view, std::size_t> firstOf;
  for (std::size_t i = 0; i < input.domains.size(); ++i) firstOf.emplace(input.domains[i].name, i);
  const Result<ChangesTally> compared =
      ForEachChange(store, std::nullopt, id, named, [&](DomainChanges&& c) -> Status {
        const auto found = firstOf.find(DomainUtf8(c.domain));
        if (found != firstOf.end()) {
          input.domains[found->second].changes =
              KeywordChangesSince{c.fromRun, std::move(c.changes.added), std::move(c.changes.lost)};
        }
        return {};
      });
  if (!compared) return compared.failure();
  for (ReportDomain& domain : input.domains) {
    const ReportDomain& first = input.domains[firstOf.at(domain.name)];
    if (&first != &domain) domain.changes = first.changes;
  }

  ReportLimits limits;
  limits.keywordCommand = std::string(kProgram) + " show " + std::to_string(id) + " --db " +
                          CommandWord(store.path()) + " --tsv";
  std::vector<ReportFile> files = ReportFiles(input, *options.output, limits);
  // The files beside the page first: the page links them.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    if (Status written = ReplaceFileWith(files[i].path, files[i].bytes); !written) {
      return written.failure();
    }
  }
  return std::move(files.back().bytes);
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {"run", "lang"}, Report);
}
