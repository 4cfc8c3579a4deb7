/*
 * Turns a stored run into report input. StoredReportInput reads the run's list, picks the places
 * to cover and gives each one a report domain. It fills in their pages by place from
 * ForEachStoredPage, then attaches each domain's keyword changes from ForEachChange and copies
 * them to later repeats of the same name. UtcTime formats store times, and WriteFilesBesidePage
 * writes every report file but the last and hands back that one's bytes.
 */
#include "run_report/stored_report.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "files/replacement_file.h"
#include "harvest/shown_keywords.h"
#include "report/report_files.h"
#include "text/message_text.h"
#include "text/unicode_text.h"

namespace {

std::string RunName(std::int64_t run) { return "run " + std::to_string(run); }

// Which places of the run's list the report covers, in list order: all of
// them, or those of the named domains.
Result<std::vector<std::size_t>> ChosenPlaces(const std::vector<Text>& list,
                                              const std::vector<Text>& named, std::int64_t run) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // An empty named list keeps every place; a domain that occurs twice in the list is kept at
    // both places.
    if (named.empty() || std::find(named.begin(), named.end(), list[i]) != named.end()) {
      places.push_back(i);
    }
  }
  // Every named domain must be somewhere in the list; the first one missing fails the whole
  // report.
  for (const Text& domain : named) {
    if (std::find(list.begin(), list.end(), domain) == list.end()) {
      return Fail(MessageValue(ShownUtf8(domain)) + ": not in " + RunName(run));
    }
  }
  return places;
}

// The run as the report's heading tells of it; its state in the store's
// word for it.
ReportRun RunFacts(const RunSummary& run) {
  const std::string_view state = RunState(run);
  // The third field is true when the run's program is kProgramWindow; any state other than
  // finished or partial is shown as unfinished.
  return {run.id, UtcTime(run.startedMs), run.program == kProgramWindow,
          state == "finished"  ? ReportRunState::kFinished
          : state == "partial" ? ReportRunState::kPartial
                               : ReportRunState::kUnfinished,
          run.hosts.rankHost};
}

}  // namespace

std::string UtcTime(std::int64_t ms) {
  // Division truncates toward zero, so 1500 ms gives second 1; when gmtime gives null, the text
  // stays empty and an empty string is returned.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  char text[32] = "";
  if (const std::tm* utc = std::gmtime(&seconds)) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  }
  return text;
}

Result<ReportInput> StoredReportInput(HarvestStore& store, const RunSummary& run,
                                      const std::vector<Text>& named, ReportLanguage language) {
  const std::int64_t id = run.id;
  Result<std::vector<Text>> list = store.RunDomains(id);
  if (!list) return list.failure();
  Result<std::vector<std::size_t>> places = ChosenPlaces(*list, named, id);
  if (!places) return places.failure();

  ReportInput input;
  input.language = language;
  input.run = RunFacts(run);
  // The report's domain for each place of the list, or -1.
  std::vector<int> domainAt(list->size(), -1);
  for (const std::size_t place : *places) {
    // Example: with places 0 and 2 chosen from a three-domain list, domainAt becomes {0, -1, 1}.
    domainAt[place] = static_cast<int>(input.domains.size());
    input.domains.push_back({ShownUtf8((*list)[place]), {}, std::nullopt});
  }
  const Status read = ForEachStoredPage(store, id, [&](StoredPage&& stored) {
    // Pages at places not chosen, or past the end of the list, are dropped.
    if (stored.position >= domainAt.size() || domainAt[stored.position] < 0) return;
    input.domains[domainAt[stored.position]].pages.push_back(
        {stored.page.request.page, ShownKeywords(stored.page.keywords), stored.page.failure});
  });
  if (!read) return read.failure();

  // Changes come once a domain; a domain listed again shows its first
  // place's.
  std::unordered_map<std::string_view, std::size_t> firstOf;
  // emplace keeps the first index for a name, so a domain at report indexes 1 and 4 maps to 1.
  for (std::size_t i = 0; i < input.domains.size(); ++i) firstOf.emplace(input.domains[i].name, i);
  const Result<ChangesTally> compared =
      ForEachChange(store, std::nullopt, id, named, [&](DomainChanges&& c) -> Status {
        const auto found = firstOf.find(ShownUtf8(c.domain));
        if (found != firstOf.end()) {
          input.domains[found->second].changes =
              KeywordChangesSince{c.fromRun, std::move(c.changes.added), std::move(c.changes.lost)};
        }
        return {};
      });
  if (!compared) return compared.failure();
  for (ReportDomain& domain : input.domains) {
    const ReportDomain& first = input.domains[firstOf.at(domain.name)];
    // Comparing addresses leaves the first copy itself as it is, and each later copy gets its
    // changes.
    if (&first != &domain) domain.changes = first.changes;
  }
  return input;
}

Result<std::string> WriteFilesBesidePage(const ReportInput& input, const std::string& pagePath,
                                         const ReportLimits& limits) {
  std::vector<ReportFile> files = ReportFiles(input, pagePath, limits);
  // The files beside the page first: the page links them.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    if (Status written = ReplaceFileWith(files[i].path, files[i].bytes); !written) {
      return written.failure();
    }
  }
  return std::move(files.back().bytes);
}
