#include "store/store_queries.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "harvest/domain_walk.h"
#include "harvest/shown_keywords.h"

namespace {

constexpr std::int64_t kAllPositions = std::numeric_limits<std::int64_t>::max();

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

// The harvests of run at places first..last, in place order.
Result<std::vector<DomainHarvest>> HarvestsAt(HarvestStore& store, std::int64_t run,
                                              std::int64_t first, std::int64_t last) {
  Result<std::unique_ptr<StoreStatement>> domains = store.db().Prepare(
      "SELECT position FROM run_domains WHERE run = ?1 AND position BETWEEN ?2 AND ?3 "
      "ORDER BY position",
      StatementResult::kRows);
  Result<std::unique_ptr<StoreStatement>> pages = store.db().Prepare(
      "SELECT position, page, CASE WHEN failure = '' THEN 1 ELSE 0 END, further_pages, "
      "keywords FROM pages WHERE run = ?1 AND position BETWEEN ?2 AND ?3 "
      "ORDER BY position, page",
      StatementResult::kRows);
  if (!domains) return domains.failure();
  if (!pages) return pages.failure();
  (*domains)->Bind(1, run).Bind(2, first).Bind(3, last);
  (*pages)->Bind(1, run).Bind(2, first).Bind(3, last);

  std::vector<DomainHarvest> harvests;
  std::map<std::int64_t, std::size_t> index;  // place -> harvests[i]
  const Status listed = EachRow(**domains, [&](const StoreStatement& row) -> Status {
    index.emplace(row.Int(0), harvests.size());
    harvests.push_back({run, static_cast<std::size_t>(row.Int(0)), false, {}});
    return {};
  });
  if (!listed) return listed.failure();
  // Complete: page 1 read, and every page up to the walk's last read.
  // Keywords go through the shown rule a page at a time, as the writer
  // takes them.
  std::vector<int> readPages(harvests.size(), 0);
  std::vector<int> wantedPages(harvests.size(), -1);
  const Status read = EachRow(**pages, [&](const StoreStatement& row) -> Status {
    const auto at = index.find(row.Int(0));
    if (at == index.end()) return {};
    if (row.Int(2) != 0) {
      ++readPages[at->second];
      if (row.Int(1) == 1) {
        PageResult firstPage;
        firstPage.furtherPages = static_cast<int>(row.Int(3));
        wantedPages[at->second] = LastPageOfWalk(firstPage);
      }
    }
    std::vector<std::string>& keywords = harvests[at->second].keywords;
    for (std::string& shown : ShownJoinedKeywords(row.Bytes(4))) {
      keywords.push_back(std::move(shown));
    }
    return {};
  });
  if (!read) return read.failure();
  for (std::size_t i = 0; i < harvests.size(); ++i) {
    harvests[i].complete = readPages[i] == wantedPages[i];
  }
  return harvests;
}

// The one row of statement, when it gives one.
template <class T>
Result<std::optional<T>> OneRow(StoreStatement& statement,
                                const std::function<T(const StoreStatement&)>& take) {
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
  Result<std::unique_ptr<StoreStatement>> pages = store.db().Prepare(
      "SELECT p.position, p.page, p.read_ms, p.http_status, p.failure, p.tries, "
      "p.further_pages, d.domain, p.keywords FROM pages p JOIN run_domains d "
      "ON d.run = p.run AND d.position = p.position WHERE p.run = ?1 "
      "AND p.position BETWEEN ?2 AND ?3 ORDER BY p.position, p.page",
      StatementResult::kRows);
  if (!pages) return pages.failure();
  (*pages)
      ->Bind(1, run)
      .Bind(2, position ? static_cast<std::int64_t>(*position) : 0)
      .Bind(3, position ? static_cast<std::int64_t>(*position) : kAllPositions);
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
}

Result<std::vector<DomainHarvest>> RunHarvests(HarvestStore& store, std::int64_t run) {
  return HarvestsAt(store, run, 0, kAllPositions);
}

Result<std::optional<DomainHarvest>> NewestHarvest(HarvestStore& store, const Text& domain) {
  Result<std::unique_ptr<StoreStatement>> places = store.db().Prepare(
      "SELECT run, position FROM run_domains WHERE domain = ?1 ORDER BY run DESC, position",
      StatementResult::kRows);
  if (!places) return places.failure();
  (*places)->BindBlob(1, domain);
  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  const Status read = EachRow(**places, [&](const StoreStatement& row) -> Status {
    found.emplace_back(row.Int(0), row.Int(1));
    return {};
  });
  if (!read) return read.failure();
  for (const auto& [run, position] : found) {
    Result<std::vector<DomainHarvest>> harvest = HarvestsAt(store, run, position, position);
    if (!harvest) return harvest.failure();
    if (!harvest->empty() && harvest->front().complete) {
      return std::optional<DomainHarvest>(std::move(harvest->front()));
    }
  }
  return std::optional<DomainHarvest>();
}

Result<std::vector<DomainChanges>> ChangesBetween(
    HarvestStore& store, std::optional<std::int64_t> from, std::int64_t to,
    const std::vector<Text>& domains, const std::function<void(const Text& domain)>& onMissing) {
  Result<std::vector<Text>> toList = store.RunDomains(to);
  if (!toList) return toList.failure();
  Result<std::vector<DomainHarvest>> toHarvests = RunHarvests(store, to);
  if (!toHarvests) return toHarvests.failure();
  // A domain listed twice counts once, at its first place.
  std::unordered_map<Text, std::size_t> toPlace;
  for (std::size_t i = 0; i < toList->size(); ++i) toPlace.emplace((*toList)[i], i);
  std::vector<Text> wanted = domains;
  if (wanted.empty()) {
    for (std::size_t i = 0; i < toList->size(); ++i) {
      if (toPlace[(*toList)[i]] == i) wanted.push_back((*toList)[i]);
    }
  }

  // The run each domain is compared with, and that run's harvests, loaded
  // once a run: usually one earlier run covers every domain.
  std::unordered_map<Text, std::pair<std::int64_t, std::size_t>> fromPlace;
  std::map<std::int64_t, std::vector<DomainHarvest>> fromHarvests;
  const auto loadFrom = [&](std::int64_t run) -> Status {
    Result<std::vector<Text>> list = store.RunDomains(run);
    if (!list) return list.failure();
    Result<std::vector<DomainHarvest>> harvests = RunHarvests(store, run);
    if (!harvests) return harvests.failure();
    bool used = false;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!toPlace.count((*list)[i]) || fromPlace.count((*list)[i])) continue;
      fromPlace.emplace((*list)[i], std::make_pair(run, i));
      used = true;
    }
    if (used) fromHarvests.emplace(run, std::move(*harvests));
    return {};
  };
  if (from) {
    if (Status loaded = loadFrom(*from); !loaded) return loaded.failure();
  } else {
    std::optional<std::int64_t> before = to;
    while (fromPlace.size() < toPlace.size()) {
      Result<std::optional<std::int64_t>> earlier = NewestWalkedRun(store, before);
      if (!earlier) return earlier.failure();
      if (!*earlier) break;
      if (Status loaded = loadFrom(**earlier); !loaded) return loaded.failure();
      before = **earlier;
    }
  }

  std::vector<DomainChanges> result;
  for (const Text& domain : wanted) {
    const auto inTo = toPlace.find(domain);
    const auto inFrom = fromPlace.find(domain);
    const DomainHarvest* after = inTo == toPlace.end() ? nullptr : &(*toHarvests)[inTo->second];
    const DomainHarvest* before =
        inFrom == fromPlace.end() ? nullptr
                                  : &fromHarvests.at(inFrom->second.first)[inFrom->second.second];
    if (!after || !before || !after->complete || !before->complete) {
      if (onMissing && !domains.empty()) onMissing(domain);
      continue;
    }
    result.push_back({domain, before->run, to, CompareKeywords(before->keywords, after->keywords)});
  }
  return result;
}
