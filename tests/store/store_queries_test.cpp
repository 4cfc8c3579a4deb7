// The store's answers over a small scripted store: the runs, and the
// keywords new and lost between runs, compared as the window shows them.
#include "store/store_queries.h"
#include "tests/store/store_fixture.h"
#include "tests/support/result_reason.h"

namespace {

using Keywords = std::vector<std::string>;

// One domain's pages in a scripted run: each page's keywords, and the
// numbers of the pages that failed.
struct ScriptedDomain {
  Text domain;
  std::vector<std::vector<Text>> pages;
  std::vector<int> failedPages = {};
};

class StoreQueriesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Result<std::unique_ptr<HarvestStore>> store = HarvestStore::Open(
        PathOf("h.db"), HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0));
    ASSERT_TRUE(store) << store.reason();
    store_ = std::move(*store);
  }

  // Closed before its folder goes: Windows removes no open file.
  void TearDown() override {
    store_.reset();
    StoreTest::TearDown();
  }

  std::int64_t Script(const std::vector<ScriptedDomain>& domains, RunEnd end) {
    RunIdentity identity{kProgramCli, {}, {}, ""};
    for (const ScriptedDomain& d : domains) identity.domains.push_back(d.domain);
    const std::int64_t run = *store_->BeginRun(identity);
    for (std::size_t i = 0; i < domains.size(); ++i) {
      const ScriptedDomain& d = domains[i];
      for (std::size_t p = 0; p < d.pages.size(); ++p) {
        const int number = static_cast<int>(p) + 1;
        const bool failed = std::count(d.failedPages.begin(), d.failedPages.end(), number) > 0;
        const int further = number == 1 ? static_cast<int>(d.pages.size()) - 1 : -1;
        EXPECT_TRUE(store_->RecordPage(
            run, i, Page(d.domain, number, d.pages[p], further, failed ? "HTTP 500" : ""), 200));
      }
    }
    EXPECT_TRUE(store_->EndRun(run, end));
    return run;
  }

  std::unique_ptr<HarvestStore> store_;
};

TEST_F(StoreQueriesTest, ChangesBetweenRuns) {
  // The euro sign as GBK's 0x80 and as A2 E3, and a line break as CR LF and
  // LF, are the same keyword shown.
  const std::int64_t first = Script({{"a.com", {{"k1", "k2", "\x80"}, {"k4", "a\r\nb"}}},
                                     {"b.com", {{"x1", "x2"}}},
                                     {"c.com", {{"c1"}}}},
                                    RunEnd::kFinished);
  const std::int64_t second = Script({{"a.com", {{"k2", "k5", "k5", "\xA2\xE3"}, {"k6", "a\nb"}}},
                                      {"b.com", {{"x2", "x3"}}},
                                      {"d.com", {{"d1"}}}},
                                     RunEnd::kFinished);
  const std::int64_t failed =
      Script({{"a.com", {{"k2"}, {"k7"}}, {2}}, {"b.com", {{"x9"}}}, {"c.com", {{"c2"}}}},
             RunEnd::kStopped);
  const std::int64_t third = Script({{"c.com", {{"c1", "c3"}}}}, RunEnd::kFinished);

  struct Row {
    Text domain;
    std::int64_t from;
    Keywords added, lost;
  };
  const struct {
    const char* name;
    std::optional<std::int64_t> from;
    std::int64_t to;
    std::vector<Text> domains;
    std::vector<Row> rows;
    std::vector<Text> missing;
    ChangesTally tally;  // compared, added and lost follow from rows
  } cases[] = {
      {"to the second, each from the run before",
       std::nullopt,
       second,
       {},
       {{"a.com", first, {"k5", "k6"}, {"k1", "k4"}}, {"b.com", first, {"x3"}, {"x1"}}},
       {},
       {3, 0}},
      {"named domains in the order named",
       std::nullopt,
       second,
       {"b.com", "a.com"},
       {{"b.com", first, {"x3"}, {"x1"}}, {"a.com", first, {"k5", "k6"}, {"k1", "k4"}}},
       {},
       {2, 0}},
      {"a named domain with no earlier harvest",
       std::nullopt,
       second,
       {"d.com"},
       {},
       {"d.com"},
       {1, 0}},
      {"named domains not in the run, or unfinished in it",
       std::nullopt,
       failed,
       {"never.com", "a.com", "c.com"},
       {{"c.com", first, {"c2"}, {"c1"}}},
       {"never.com", "a.com"},
       {3, 1}},
      {"from an unfinished run: its whole harvests only",
       failed,
       second,
       {},
       {{"b.com", failed, {"x2", "x3"}, {"x9"}}},
       {},
       {3, 0}},
      {"to the third: the newest finished run before it that covered c.com",
       std::nullopt,
       third,
       {},
       {{"c.com", first, {"c3"}, {}}},
       {},
       {1, 0}},
      {"backwards",
       second,
       first,
       {},
       {{"a.com", second, {"k1", "k4"}, {"k5", "k6"}}, {"b.com", second, {"x1"}, {"x3"}}},
       {},
       {3, 0}},
  };
  for (const auto& c : cases) {
    std::vector<Text> missing;
    std::vector<DomainChanges> changes;
    const Result<ChangesTally> tally = ForEachChange(
        *store_, c.from, c.to, c.domains,
        [&](DomainChanges&& domain) -> Status {
          changes.push_back(std::move(domain));
          return {};
        },
        [&](const Text& d) { missing.push_back(d); });
    ASSERT_TRUE(tally) << c.name << ": " << tally.reason();
    ASSERT_EQ(changes.size(), c.rows.size()) << c.name;
    std::size_t added = 0, lost = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const DomainChanges& got = changes[i];
      EXPECT_EQ(got.domain, c.rows[i].domain) << c.name;
      EXPECT_EQ(got.fromRun, c.rows[i].from) << c.name;
      EXPECT_EQ(got.toRun, c.to) << c.name;
      EXPECT_EQ(got.changes.added, c.rows[i].added) << c.name << " " << got.domain;
      EXPECT_EQ(got.changes.lost, c.rows[i].lost) << c.name << " " << got.domain;
      added += c.rows[i].added.size();
      lost += c.rows[i].lost.size();
    }
    EXPECT_EQ(missing, c.missing) << c.name;
    EXPECT_EQ(tally->domains, c.tally.domains) << c.name;
    EXPECT_EQ(tally->unfinished, c.tally.unfinished) << c.name;
    EXPECT_EQ(tally->compared, c.rows.size()) << c.name;
    EXPECT_EQ(tally->added, added) << c.name;
    EXPECT_EQ(tally->lost, lost) << c.name;
  }
}

// A list longer than the block the walks read at a time: every domain
// comes once, in list order, and the domains on either side of a block's
// edge are compared like any other. A domain listed twice is compared at
// its first place.
TEST_F(StoreQueriesTest, WalksCrossTheBlocksTheyReadInListOrder) {
  Result<std::unique_ptr<HarvestStore>> opened =
      HarvestStore::Open(PathOf("long.db"), HarvestStore::Access::kReadWrite);
  ASSERT_TRUE(opened) << opened.reason();
  HarvestStore& store = **opened;
  constexpr std::size_t kDomains = 2003;
  const std::vector<std::size_t> differing = {0, 999, 1000, 1999, 2000, 2001};
  std::vector<std::int64_t> runs;
  for (int r = 0; r < 2; ++r) {
    RunIdentity identity{kProgramCli, {}, {}, ""};
    for (std::size_t i = 0; i + 1 < kDomains; ++i) {
      identity.domains.push_back("d" + std::to_string(i) + ".com");
    }
    identity.domains.push_back("d999.com");  // again, last
    runs.push_back(*store.BeginRun(identity));
    for (std::size_t i = 0; i < kDomains; ++i) {
      const bool differs = r == 1 && std::count(differing.begin(), differing.end(), i) > 0;
      ASSERT_TRUE(store.RecordPage(
          runs.back(), i, Page(identity.domains[i], 1, {differs ? "new" : "same"}, 0), 200));
    }
    ASSERT_TRUE(store.EndRun(runs.back(), RunEnd::kFinished));
  }
  std::vector<Text> changed;
  const Result<ChangesTally> tally =
      ForEachChange(store, std::nullopt, runs[1], {}, [&](DomainChanges&& domain) -> Status {
        if (domain.changes.added.empty() && domain.changes.lost.empty()) return {};
        EXPECT_EQ(domain.changes.added, Keywords{"new"}) << domain.domain;
        EXPECT_EQ(domain.changes.lost, Keywords{"same"}) << domain.domain;
        changed.push_back(domain.domain);
        return {};
      });
  ASSERT_TRUE(tally) << tally.reason();
  EXPECT_EQ(changed, (std::vector<Text>{"d0.com", "d999.com", "d1000.com", "d1999.com", "d2000.com",
                                        "d2001.com"}));
  EXPECT_EQ(tally->domains, kDomains - 1);
  EXPECT_EQ(tally->compared, kDomains - 1);

  std::vector<std::size_t> positions;
  ASSERT_TRUE(ForEachStoredPage(
      store, runs[1], [&](StoredPage&& stored) { positions.push_back(stored.position); }));
  ASSERT_EQ(positions.size(), kDomains);
  for (std::size_t i = 0; i < kDomains; ++i) ASSERT_EQ(positions[i], i);

  // A failing step stops the walk with its reason.
  int handed = 0;
  const Result<ChangesTally> stopped = ForEachChange(
      store, std::nullopt, runs[1], {},
      [&](DomainChanges&&) -> Status { return ++handed == 2 ? Status(Fail("full")) : Status(); });
  EXPECT_EQ(ReasonOf(stopped), "full");
  EXPECT_EQ(handed, 2);
}

TEST_F(StoreQueriesTest, RunsAndTheNewestWholeHarvest) {
  const std::int64_t first = Script({{"a.com", {{"k1"}, {"k2"}}}}, RunEnd::kFinished);
  // Through its whole list, one page failed: the newest run that ran to
  // its end, though not finished.
  const std::int64_t second = Script({{"a.com", {{"k3"}, {"k4"}}, {2}}}, RunEnd::kWalked);
  Result<std::vector<RunSummary>> runs = ListRuns(*store_);
  ASSERT_TRUE(runs) << runs.reason();
  ASSERT_EQ(runs->size(), 2u);
  EXPECT_EQ((*runs)[0].id, first);
  EXPECT_TRUE((*runs)[0].finished);
  EXPECT_EQ((*runs)[0].pagesRead, 2);
  EXPECT_EQ((*runs)[1].pagesFailed, 1);
  EXPECT_EQ((*runs)[1].keywords, 2);
  EXPECT_FALSE((*runs)[1].finished);
  EXPECT_TRUE((*runs)[1].walked);
  EXPECT_EQ(*NewestWalkedRun(*store_, std::nullopt), second);
  EXPECT_EQ(*NewestWalkedRun(*store_, second), first);
  EXPECT_EQ(*NewestWalkedRun(*store_, first), std::nullopt);

  // The newer run failed a page of a.com: its whole harvest is the first's.
  Result<std::optional<DomainHarvest>> harvest = NewestHarvest(*store_, "a.com");
  ASSERT_TRUE(harvest && *harvest);
  EXPECT_EQ((*harvest)->run, first);
  EXPECT_EQ((*harvest)->keywords, (Keywords{"k1", "k2"}));
  EXPECT_EQ(*NewestHarvest(*store_, "never.com"), std::nullopt);
  (void)second;
}

}  // namespace
