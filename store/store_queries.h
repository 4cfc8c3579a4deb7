// What the store answers: its runs, a run's pages again, and the two
// comparisons users ask for, the keywords a domain gained or lost between
// two runs and the keywords competitors have that a domain lacks.
//
// Keywords are compared as the window shows them (harvest/shown_keywords.h),
// the rule --unique follows, and given in that shown form (UTF-8, a line
// break inside a keyword as LF). A domain's harvest in a run is complete
// when its first page and the further pages it announced were all read
// without failure; only complete harvests are compared, so a page that
// failed never makes its keywords look lost.
//
// The comparisons themselves, which need no store, are in
// harvest/keyword_comparison.h.
//
// Every function reads through the store's connection and fails with the
// engine's reason; none writes. The SQL is the same for both engines, so
// they give the same answers. Not thread-safe, as the store.
#ifndef RUZIDUZ_STORE_STORE_QUERIES_H_
#define RUZIDUZ_STORE_STORE_QUERIES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harvest/keyword_comparison.h"
#include "store/harvest_store.h"

struct RunSummary {
  std::int64_t id = 0;
  std::int64_t startedMs = 0;
  std::optional<std::int64_t> endedMs;  // none while running or after a kill
  bool walked = false;                  // the whole list went through, failures included
  bool finished = false;                // every page was read
  bool unique = false;                  // the output kept each keyword once
  std::string program;                  // kProgramCli or kProgramWindow
  ServiceHosts hosts;
  std::string options;  // the output-changing options as text
  std::int64_t domains = 0;
  std::int64_t pagesRead = 0;  // without failure
  std::int64_t pagesFailed = 0;
  std::int64_t keywords = 0;
};

// A run's state in one word, as every program names it: "finished" (its
// whole list went through and every page was read), "partial" (its whole
// list went through, some pages failed: --resume fetches them again) or
// "unfinished" (stopped, killed, or still running). A shared run is
// finished or partial once every domain is done, whoever did it.
const char* RunState(const RunSummary& run);

// Every run, oldest first.
Result<std::vector<RunSummary>> ListRuns(HarvestStore& store);
// One run; none when the store has no such run.
Result<std::optional<RunSummary>> FindRun(HarvestStore& store, std::int64_t run);
// The newest run that went through its whole list (finished or partial),
// or the newest such run before `before`.
Result<std::optional<std::int64_t>> NewestWalkedRun(HarvestStore& store,
                                                    std::optional<std::int64_t> before);

// A page as the store keeps it.
struct StoredPage {
  std::size_t position = 0;  // the domain's place in the run's list
  std::int64_t readMs = 0;
  int httpStatus = 0;
  PageResult page;  // request.domain and .page, keywords, furtherPages, failure, tries
};
// Hands each stored page of run to onPage, domain by domain in list order
// and page by page: what the run delivered, in the order it delivered it.
// position, when set, takes that domain's pages alone. The pages are read
// a block of domains at a time, so memory stays small for any run, in
// either engine.
Status ForEachStoredPage(HarvestStore& store, std::int64_t run,
                         const std::function<void(StoredPage&&)>& onPage,
                         std::optional<std::size_t> position = std::nullopt);

// One domain's keywords in one run, shown form, in page order, repeats kept.
struct DomainHarvest {
  std::int64_t run = 0;
  std::size_t position = 0;
  bool complete = false;
  std::vector<std::string> keywords;
};
// The newest complete harvest of domain in any run; none when it has none.
Result<std::optional<DomainHarvest>> NewestHarvest(HarvestStore& store, const Text& domain);

// The changes of every domain of run `to`, each against the run `from`
// that compares with it (see the cli's changes command).
struct DomainChanges {
  Text domain;
  std::int64_t fromRun = 0;
  std::int64_t toRun = 0;
  KeywordChanges changes;
};
// What a walk over the changes met.
struct ChangesTally {
  std::size_t domains = 0;     // looked at: each named one, or each domain of `to` once
  std::size_t unfinished = 0;  // of those, listed in `to` without a complete harvest there
  std::size_t compared = 0;
  std::size_t added = 0;  // keywords, over every domain compared
  std::size_t lost = 0;
};
// Hands onChanges the changes of each domain compared, one at a time, so
// that memory stays small for any run; stops at its first failure and
// gives it. from: a run, or none for each domain's newest walked run before
// `to` that covered it. domains: those to report, in that order; empty:
// every domain of `to` in list order, each at its first place. A domain
// without a complete harvest in both runs is left out; onMissing, when
// set, gets each named domain left out so. Fails with the engine's reason.
Result<ChangesTally> ForEachChange(
    HarvestStore& store, std::optional<std::int64_t> from, std::int64_t to,
    const std::vector<Text>& domains, const std::function<Status(DomainChanges&&)>& onChanges,
    const std::function<void(const Text& domain)>& onMissing = nullptr);

#endif  // RUZIDUZ_STORE_STORE_QUERIES_H_
