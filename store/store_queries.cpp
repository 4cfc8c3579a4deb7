/*
 * Answers read-only questions about the harvest store: run summaries, the pages a run stored, a
 * domain's newest complete harvest, and the keyword changes between runs. Run rows all come from
 * one SELECT whose subqueries do the counting, and SummaryOf decodes them by column index. Long
 * lists are read in blocks of kPlacesABlock places, with LastPlace giving the highest place.
 * HarvestRows folds a domain's page rows into a DomainHarvest and decides whether it is complete;
 * NewestHarvest and ChangesWalk both build on it. ChangesWalk must be prepared before Block is
 * called, and ForEachChange drives it over a whole run or over named domains one at a time.
 */
#include "store/store_queries.h"

#include <algorithm>
#include <limits>

#include "harvest/domain_walk.h"
#include "harvest/shown_keywords.h"

namespace {

// The column order must match the indexes SummaryOf reads, 0 to 13. The trailing space lets
// callers append WHERE or ORDER BY directly. The last four columns are the domain count, the pages
// with an empty failure, the pages with one, and the keyword_count sum, with coalesce giving 0 for
// a run without pages.
const char kRunColumns[] =
    "SELECT r.id, r.started_ms, r.ended_ms, r.finished, r.program, r.rank_host, r.keyword_host, "
    "r.options, r.walked, r.output_unique, "
    "(SELECT count(*) FROM run_domains d WHERE d.run = r.id), "
    "(SELECT count(*) FROM pages p WHERE p.run = r.id AND p.failure = ''), "
    "(SELECT count(*) FROM pages p WHERE p.run = r.id AND p.failure <> ''), "
    "(SELECT coalesce(sum(p.keyword_count), 0) FROM pages p WHERE p.run = r.id) "
    "FROM runs r ";

RunSummary SummaryOf(const StoreStatement& row) {
  RunSummary run;
  run.id = row.Int(0);
  run.startedMs = row.Int(1);
  // A NULL ended_ms leaves endedMs empty rather than setting it to 0.
  if (!row.IsNull(2)) run.endedMs = row.Int(2);
  run.finished = row.Int(3) != 0;
  run.program = row.Bytes(4);
  run.hosts.rankHost = row.Bytes(5);
  run.hosts.keywordHost = row.Bytes(6);
  run.options = row.Bytes(7);
  run.walked = row.Int(8) != 0;
  run.unique = row.Int(9) != 0;
  run.domains = row.Int(10);
  run.pagesRead = row.Int(11);
  run.pagesFailed = row.Int(12);
  run.keywords = row.Int(13);
  return run;
}

// A block of a run's list read at a time: what a walk over the list holds
// stays the same for any length of list, and a PostgreSQL result, which
// the connection reads whole, stays small.
constexpr std::int64_t kPlacesABlock = 1000;

// The columns a harvest is built from, page by page.
const char kHarvestColumns[] =
    "p.page, CASE WHEN p.failure = '' THEN 1 ELSE 0 END, p.further_pages, p.keywords";

// A domain's harvest built from its pages' rows, in page order. Complete:
// page 1 read, and every page up to the walk's last read. Keywords go
// through the shown rule a page at a time, as the writer takes them.
class HarvestRows {
 public:
  // The harvest starts incomplete with no keywords; only Done sets complete.
  HarvestRows(std::int64_t run, std::size_t position) : harvest_{run, position, false, {}} {}

  // Takes the kHarvestColumns of row, from its column `first` on.
  void Add(const StoreStatement& row, int first) {
    // Column first + 1 is 1 only for a page whose failure is empty, so only such pages count as
    // read. A good page 1 sets how many pages are wanted from its further_pages.
    if (row.Int(first + 1) != 0) {
      ++readPages_;
      if (row.Int(first) == 1) {
        PageResult firstPage;
        firstPage.furtherPages = static_cast<int>(row.Int(first + 2));
        wantedPages_ = LastPageOfWalk(firstPage);
      }
    }
    // Keywords are taken from every row, whether or not its page failed.
    for (std::string& shown : ShownJoinedKeywords(row.Bytes(first + 3))) {
      harvest_.keywords.push_back(std::move(shown));
    }
  }
  DomainHarvest Done() && {
    // Example: LastPageOfWalk gives 3, and pages 1, 2 and 3 were read without failure, so
    // readPages_ is 3 and the harvest is complete; a failed page 2 leaves it at 2.
    harvest_.complete = readPages_ == wantedPages_;
    return std::move(harvest_);
  }

 private:
  DomainHarvest harvest_;
  int readPages_ = 0;
  // Stays -1 until a good page 1 is seen, so without one the harvest never completes, because
  // readPages_ never drops below 0.
  int wantedPages_ = -1;
};

// The highest place of run's list; -1 for an empty list or no such run.
Result<std::int64_t> LastPlace(HarvestStore& store, std::int64_t run) {
  // coalesce turns an empty list or an unknown run into -1, so the callers' block loops, which run
  // while first <= last, do not run at all.
  return store.db().QueryInt("SELECT coalesce(max(position), -1) FROM run_domains WHERE run = " +
                             std::to_string(run));
}

// The harvest of run at position.
Result<DomainHarvest> HarvestAt(HarvestStore& store, std::int64_t run, std::int64_t position) {
  // Ordering by page keeps the keywords in page order, and HarvestRows only meets page 1 at its
  // proper place.
  Result<std::unique_ptr<StoreStatement>> pages =
      store.db().Prepare(std::string("SELECT ") + kHarvestColumns +
                             " FROM pages p WHERE p.run = ?1 AND p.position = ?2 ORDER BY p.page",
                         StatementResult::kRows);
  if (!pages) return pages.failure();
  (*pages)->Bind(1, run).Bind(2, position);
  HarvestRows rows(run, static_cast<std::size_t>(position));
  const Status read = EachRow(**pages, [&](const StoreStatement& row) -> Status {
    rows.Add(row, 0);
    return {};
  });
  if (!read) return read.failure();
  return std::move(rows).Done();
}

// The one row of statement, when it gives one.
template <class T>
Result<std::optional<T>> OneRow(StoreStatement& statement,
                                const std::function<T(const StoreStatement&)>& take) {
  // Only the first row is taken; any later rows are read and ignored. A result without rows gives
  // an empty optional.
  std::optional<T> value;
  const Status read = EachRow(statement, [&](const StoreStatement& row) -> Status {
    if (!value) value = take(row);
    return {};
  });
  if (!read) return read.failure();
  return value;
}

}  // namespace

const char* RunState(const RunSummary& run) {
  // finished is checked first, so a run that is both finished and walked reads as "finished".
  if (run.finished) return "finished";
  return run.walked ? "partial" : "unfinished";
}

Result<std::vector<RunSummary>> ListRuns(HarvestStore& store) {
  Result<std::unique_ptr<StoreStatement>> runs =
      store.db().Prepare(std::string(kRunColumns) + "ORDER BY r.id", StatementResult::kRows);
  if (!runs) return runs.failure();
  std::vector<RunSummary> summaries;
  const Status read = EachRow(**runs, [&](const StoreStatement& row) -> Status {
    summaries.push_back(SummaryOf(row));
    return {};
  });
  if (!read) return read.failure();
  return summaries;
}

Result<std::optional<RunSummary>> FindRun(HarvestStore& store, std::int64_t run) {
  Result<std::unique_ptr<StoreStatement>> found =
      store.db().Prepare(std::string(kRunColumns) + "WHERE r.id = ?1", StatementResult::kRows);
  if (!found) return found.failure();
  (*found)->Bind(1, run);
  return OneRow<RunSummary>(**found, SummaryOf);
}

Result<std::optional<std::int64_t>> NewestWalkedRun(HarvestStore& store,
                                                    std::optional<std::int64_t> before) {
  Result<std::unique_ptr<StoreStatement>> newest = store.db().Prepare(
      "SELECT id FROM runs WHERE walked = 1 AND id < ?1 ORDER BY id DESC LIMIT 1",
      StatementResult::kRows);
  if (!newest) return newest.failure();
  (*newest)->Bind(1, before.value_or(std::numeric_limits<std::int64_t>::max()));
  return OneRow<std::int64_t>(**newest, [](const StoreStatement& row) { return row.Int(0); });
}

Status ForEachStoredPage(HarvestStore& store, std::int64_t run,
                         const std::function<void(StoredPage&&)>& onPage,
                         std::optional<std::size_t> position) {
  // The join to run_domains supplies the domain's text for each page. BETWEEN includes both ends,
  // so a block of first..last covers last too.
  Result<std::unique_ptr<StoreStatement>> pages = store.db().Prepare(
      "SELECT p.position, p.page, p.read_ms, p.http_status, p.failure, p.tries, "
      "p.further_pages, d.domain, p.keywords FROM pages p JOIN run_domains d "
      "ON d.run = p.run AND d.position = p.position WHERE p.run = ?1 "
      "AND p.position BETWEEN ?2 AND ?3 ORDER BY p.position, p.page",
      StatementResult::kRows);
  if (!pages) return pages.failure();
  // The one prepared statement is rebound with all three values on every call, once per block.
  const auto each = [&](std::int64_t first, std::int64_t last) {
    (*pages)->Bind(1, run).Bind(2, first).Bind(3, last);
    return EachRow(**pages, [&](const StoreStatement& row) -> Status {
      StoredPage stored;
      stored.position = static_cast<std::size_t>(row.Int(0));
      stored.readMs = row.Int(2);
      stored.httpStatus = static_cast<int>(row.Int(3));
      stored.page.request.domain = row.Bytes(7);
      stored.page.request.page = static_cast<int>(row.Int(1));
      stored.page.failure = row.Bytes(4);
      stored.page.tries = static_cast<int>(row.Int(5));
      stored.page.furtherPages = static_cast<int>(row.Int(6));
      stored.page.keywords = UnpackKeywords(row.Bytes(8));
      onPage(std::move(stored));
      return {};
    });
  };
  // With a position, that single place is read as a one-place block and LastPlace is never asked.
  if (position)
    return each(static_cast<std::int64_t>(*position), static_cast<std::int64_t>(*position));
  const Result<std::int64_t> last = LastPlace(store, run);
  if (!last) return last.failure();
  // Example: with last 2500 the blocks are 0..999, 1000..1999 and 2000..2500. The first block that
  // fails ends the walk with its status.
  for (std::int64_t first = 0; first <= *last; first += kPlacesABlock) {
    if (Status read = each(first, std::min(*last, first + kPlacesABlock - 1)); !read) return read;
  }
  return {};
}

Result<std::optional<DomainHarvest>> NewestHarvest(HarvestStore& store, const Text& domain) {
  // Runs come newest first and places within a run in ascending order, so the loop below tries the
  // newest run's earliest place first.
  Result<std::unique_ptr<StoreStatement>> places = store.db().Prepare(
      "SELECT run, position FROM run_domains WHERE domain = ?1 ORDER BY run DESC, position",
      StatementResult::kRows);
  if (!places) return places.failure();
  (*places)->BindBlob(1, domain);
  // Every place is read out before any harvest is queried, so the places statement finishes before
  // HarvestAt prepares and steps statements of its own.
  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  const Status read = EachRow(**places, [&](const StoreStatement& row) -> Status {
    found.emplace_back(row.Int(0), row.Int(1));
    return {};
  });
  if (!read) return read.failure();
  for (const auto& [run, position] : found) {
    Result<DomainHarvest> harvest = HarvestAt(store, run, position);
    if (!harvest) return harvest.failure();
    // Incomplete harvests are skipped. The first complete one wins, and if none is complete the
    // result is empty rather than a failure.
    if (harvest->complete) return std::optional<DomainHarvest>(std::move(*harvest));
  }
  return std::optional<DomainHarvest>();
}

namespace {

// The domains of run ?1 at places ?2..?3, each at its first place in the
// list alone, with the run it is compared with and its first place there:
// run ?4, or when ?4 is 0 the newest walked run before ?1 that lists it.
// Either is NULL where there is none. Each test is a lookup by domain: as
// NOT EXISTS, PostgreSQL would join the whole run for every block.
const char kComparedPairs[] =
    "SELECT x.position AS to_position, x.domain, x.from_run, "
    "(SELECT min(f.position) FROM run_domains f WHERE f.run = x.from_run "
    "AND f.domain = x.domain) AS from_position FROM ("
    "SELECT t.position, t.domain, CASE WHEN CAST(?4 AS BIGINT) <> 0 THEN CAST(?4 AS BIGINT) ELSE "
    "(SELECT max(f.run) FROM run_domains f JOIN runs r ON r.id = f.run WHERE f.domain = t.domain "
    "AND f.run < ?1 AND r.walked = 1) END AS from_run "
    "FROM run_domains t WHERE t.run = ?1 AND t.position BETWEEN ?2 AND ?3 AND t.position = "
    "(SELECT min(d.position) FROM run_domains d WHERE d.run = ?1 AND d.domain = t.domain)) x";

// Compares a block of places at a time: the block's pairs, then the pages
// of both sides in one statement, by place in `to`, `to`'s side first.
class ChangesWalk {
 public:
  // A missing from is stored as 0, which kComparedPairs takes as each domain's own newest walked
  // run before `to`.
  ChangesWalk(HarvestStore& store, std::optional<std::int64_t> from, std::int64_t to)
      : store_(store), from_(from.value_or(0)), to_(to) {}

  // Prepares the statements; fails with the engine's reason.
  Status Prepare() {
    // Pairs come ordered by to_position. The pages statement sorts by to_position, then side (0
    // for `to`, 1 for the compared run), then page. Block's single forward cursor depends on both
    // orders.
    Result<std::unique_ptr<StoreStatement>> pairs = store_.db().Prepare(
        std::string(kComparedPairs) + " ORDER BY to_position", StatementResult::kRows);
    if (!pairs) return pairs.failure();
    const std::string columns = std::string(kHarvestColumns);
    // The pages statement embeds kComparedPairs as a CTE, so its ?1 to ?4 must be bound to the
    // same values as the pairs statement to yield the same pairs.
    Result<std::unique_ptr<StoreStatement>> pages = store_.db().Prepare(
        std::string("WITH pair AS (") + kComparedPairs + ") SELECT pair.to_position, 0, " +
            columns + " FROM pair JOIN pages p ON p.run = ?1 AND p.position = pair.to_position " +
            "UNION ALL SELECT pair.to_position, 1, " + columns +
            " FROM pair JOIN pages p ON p.run = pair.from_run AND p.position = " +
            "pair.from_position ORDER BY 1, 2, 3",
        StatementResult::kRows);
    if (!pages) return pages.failure();
    pairs_ = std::move(*pairs);
    pages_ = std::move(*pages);
    return {};
  }

  // Compares the domains at places first..last, in place order: hands
  // onChanges each one compared, onLeftOut each one that could not be.
  Status Block(std::int64_t first, std::int64_t last, ChangesTally& tally,
               const std::function<Status(DomainChanges&&)>& onChanges,
               const std::function<void(const Text& domain)>& onLeftOut) {
    struct Pair {
      std::int64_t toPosition;
      Text domain;
      std::optional<HarvestRows> from;
      HarvestRows to;
    };
    std::vector<Pair> pairs;
    pairs_->Bind(1, to_).Bind(2, first).Bind(3, last).Bind(4, from_);
    Status read = EachRow(*pairs_, [&](const StoreStatement& row) -> Status {
      std::optional<HarvestRows> from;
      // Column 3, from_position, is NULL when there is no compared run or that run does not list
      // the domain. That pair then has no from side. Column 2 is the compared run.
      if (!row.IsNull(3)) from.emplace(row.Int(2), static_cast<std::size_t>(row.Int(3)));
      pairs.push_back({row.Int(0), row.Bytes(1), std::move(from),
                       HarvestRows(to_, static_cast<std::size_t>(row.Int(0)))});
      return {};
    });
    if (!read) return read;
    // Bound exactly as the pairs statement above, so the CTE rebuilds the pairs just read.
    pages_->Bind(1, to_).Bind(2, first).Bind(3, last).Bind(4, from_);
    std::size_t at = 0;
    read = EachRow(*pages_, [&](const StoreStatement& row) -> Status {
      while (at < pairs.size() && pairs[at].toPosition < row.Int(0)) ++at;
      if (at == pairs.size() || pairs[at].toPosition != row.Int(0)) return {};
      // Column 1 is the side, 0 for `to` and 1 for the compared run; the harvest columns start at
      // column 2.
      if (row.Int(1) == 0) {
        pairs[at].to.Add(row, 2);
      } else if (pairs[at].from) {
        pairs[at].from->Add(row, 2);
      }
      return {};
    });
    if (!read) return read;
    for (Pair& pair : pairs) {
      ++tally.domains;
      const DomainHarvest after = std::move(pair.to).Done();
      // unfinished counts only the `to` side. A pair whose `to` harvest is complete but whose
      // compared side is missing or incomplete is left out without counting here.
      if (!after.complete) ++tally.unfinished;
      const std::optional<DomainHarvest> before =
          pair.from ? std::optional(std::move(*pair.from).Done()) : std::nullopt;
      if (!after.complete || !before || !before->complete) {
        // A whole-run walk passes nullptr here, so only named domains reach onMissing.
        if (onLeftOut) onLeftOut(pair.domain);
        continue;
      }
      DomainChanges changes{std::move(pair.domain), before->run, to_,
                            CompareKeywords(before->keywords, after.keywords)};
      ++tally.compared;
      tally.added += changes.changes.added.size();
      tally.lost += changes.changes.lost.size();
      // The first failure from onChanges ends the block, and the rest of the block's pairs go
      // unreported. This domain is already counted in the tally.
      if (Status taken = onChanges(std::move(changes)); !taken) return taken;
    }
    return {};
  }

 private:
  HarvestStore& store_;
  std::int64_t from_;  // 0: each domain's own
  std::int64_t to_;
  std::unique_ptr<StoreStatement> pairs_;
  std::unique_ptr<StoreStatement> pages_;
};

}  // namespace

Result<ChangesTally> ForEachChange(HarvestStore& store, std::optional<std::int64_t> from,
                                   std::int64_t to, const std::vector<Text>& domains,
                                   const std::function<Status(DomainChanges&&)>& onChanges,
                                   const std::function<void(const Text& domain)>& onMissing) {
  ChangesWalk walk(store, from, to);
  if (Status prepared = walk.Prepare(); !prepared) return prepared.failure();
  ChangesTally tally;
  // With no named domains, every place of `to` is walked in blocks. Only each domain's first place
  // yields a pair, so a domain listed twice is compared once.
  if (domains.empty()) {
    const Result<std::int64_t> last = LastPlace(store, to);
    if (!last) return last.failure();
    for (std::int64_t first = 0; first <= *last; first += kPlacesABlock) {
      const Status walked =
          walk.Block(first, std::min(*last, first + kPlacesABlock - 1), tally, onChanges, nullptr);
      if (!walked) return walked.failure();
    }
    return tally;
  }
  Result<std::unique_ptr<StoreStatement>> firstPlace =
      store.db().Prepare("SELECT min(position) FROM run_domains WHERE run = ?1 AND domain = ?2",
                         StatementResult::kRows);
  if (!firstPlace) return firstPlace.failure();
  // The same prepared statement is rebound for each named domain, and the names are reported in
  // their given order.
  for (const Text& domain : domains) {
    (*firstPlace)->Bind(1, to).BindBlob(2, domain);
    // The first place in `to`, or -1 where `to` does not list the domain.
    const Result<std::optional<std::int64_t>> place = OneRow<std::int64_t>(
        **firstPlace,
        [](const StoreStatement& row) -> std::int64_t { return row.IsNull(0) ? -1 : row.Int(0); });
    if (!place) return place.failure();
    // min() over no rows gives one NULL row, which the lambda maps to -1. value_or covers a result
    // without any row.
    const std::int64_t at = place->value_or(-1);
    // A domain that `to` does not list still counts as looked at and goes to onMissing. No
    // comparison is made for it.
    if (at < 0) {
      ++tally.domains;
      if (onMissing) onMissing(domain);
      continue;
    }
    // `at` is the domain's first place in `to`, so this one-place block yields exactly its one
    // pair, if it yields any.
    const Status walked = walk.Block(at, at, tally, onChanges, onMissing);
    if (!walked) return walked.failure();
  }
  return tally;
}
