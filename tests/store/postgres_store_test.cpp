// The store on a real PostgreSQL server the tests start: the same answers
// as an SQLite file holding the same harvests, its schema made and brought
// up from every earlier version, databases that are not ours refused as
// they were, logins and roles, and a server restart in the middle of a run.
#include <algorithm>
#include <atomic>
#include <thread>

#include "harvest/store_name.h"
#include "store/harvest_store.h"
#include "store/postgres_db.h"
#include "store/store_queries.h"
#include "store/store_schema.h"
#include "tests/store/store_fixture.h"
#include "tests/support/postgres_server.h"

namespace {

class PostgresStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    SKIP_WITHOUT_POSTGRES();
  }
};

std::unique_ptr<HarvestStore> Opened(const std::string& name) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(name, HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0));
  EXPECT_TRUE(store) << store.reason();
  return store ? std::move(*store) : nullptr;
}

// Three runs whose bytes test the engines' edges: GBK and a lone 0x80, an
// empty page, a keyword with a line break, a failed page, repeats.
void Script(HarvestStore& store) {
  const struct {
    std::vector<Text> domains;
    std::vector<std::vector<PageResult>> pages;  // by domain
    RunEnd end;
    bool unique;
  } runs[] = {
      {{"a.com", "\xD6\xD0.cn"},
       {{Page("a.com", 1, {"\xD6\xD0\xCE\xC4", "k1", "\x80"}, 1), Page("a.com", 2, {"k2", "k1"})},
        {Page("\xD6\xD0.cn", 1, {}, 0)}},
       RunEnd::kFinished,
       false},
      {{"a.com", "b.com"},
       {{Page("a.com", 1, {"k1", "a\r\nb", "k3"}, 0)},
        {Page("b.com", 1, {}, -1, "HTTP 500 (3 tries)")}},
       RunEnd::kWalked,
       true},
      {{"b.com"}, {{Page("b.com", 1, {"x1"}, 0)}}, RunEnd::kStopped, false},
  };
  for (const auto& r : runs) {
    Result<std::int64_t> run = store.BeginRun(
        {kProgramCli, {"rank.test", "kw.test"}, r.domains, r.unique ? "--unique" : "", r.unique});
    ASSERT_TRUE(run) << run.reason();
    for (std::size_t d = 0; d < r.pages.size(); ++d) {
      for (const PageResult& page : r.pages[d]) ASSERT_TRUE(store.RecordPage(*run, d, page, 200));
    }
    ASSERT_TRUE(store.EndRun(*run, r.end));
  }
}

// Everything the queries answer about a store, written out: equal text
// means equal answers.
std::string Answers(HarvestStore& store) {
  std::string out;
  Result<std::vector<RunSummary>> runs = ListRuns(store);
  if (!runs) return "runs failed: " + runs.reason();
  for (const RunSummary& run : *runs) {
    out += "run " + std::to_string(run.id) + " " + std::to_string(run.walked) +
           std::to_string(run.finished) + std::to_string(run.unique) + " " + run.program + " " +
           run.hosts.rankHost + " " + run.options + " " + std::to_string(run.domains) + " " +
           std::to_string(run.pagesRead) + " " + std::to_string(run.pagesFailed) + " " +
           std::to_string(run.keywords) + " " + std::to_string(run.endedMs.has_value()) + "\n";
    const Status pages = ForEachStoredPage(store, run.id, [&out](StoredPage&& stored) {
      out += " page " + std::to_string(stored.position) + " " + stored.page.request.domain + " " +
             std::to_string(stored.page.request.page) + " " + stored.page.failure + " " +
             std::to_string(stored.page.furtherPages) + " " + std::to_string(stored.httpStatus) +
             " [";
      for (const Text& keyword : stored.page.keywords) out += keyword + "|";
      out += "]\n";
    });
    if (!pages) return "pages failed: " + pages.reason();
  }
  const Result<ChangesTally> tally =
      ForEachChange(store, std::nullopt, 2, {}, [&out](DomainChanges&& c) -> Status {
        out += "changes " + c.domain + " " + std::to_string(c.fromRun) + " " +
               std::to_string(c.changes.added.size()) + " " +
               std::to_string(c.changes.lost.size()) + "\n";
        return {};
      });
  if (!tally) return "changes failed: " + tally.reason();
  out += "tally " + std::to_string(tally->domains) + " " + std::to_string(tally->unfinished) + " " +
         std::to_string(tally->compared) + "\n";
  // Named, against a run named: b.com failed in run 2 and is left out.
  const Result<ChangesTally> named = ForEachChange(
      store, 1, 2, {"b.com", "a.com"},
      [&out](DomainChanges&& c) -> Status {
        out += "named " + c.domain + " " + std::to_string(c.changes.lost.size()) + "\n";
        return {};
      },
      [&out](const Text& domain) { out += "left out " + domain + "\n"; });
  if (!named) return "named changes failed: " + named.reason();
  for (const Text domain : {"a.com", "b.com", "none.com"}) {
    Result<std::optional<DomainHarvest>> newest = NewestHarvest(store, domain);
    if (!newest) return "newest failed: " + newest.reason();
    out += "newest " + domain + " " + (*newest ? std::to_string((*newest)->run) : "-") + "\n";
  }
  Result<std::optional<std::int64_t>> walked = NewestWalkedRun(store, std::nullopt);
  if (!walked) return "walked failed: " + walked.reason();
  out += "walked " + std::to_string(walked->value_or(0)) + "\n";
  Result<std::map<std::pair<std::size_t, int>, PageResult>> resumed = store.ReadPages(2);
  if (!resumed) return "read pages failed: " + resumed.reason();
  out += "resume pages " + std::to_string(resumed->size()) + "\n";
  return out;
}

TEST_F(PostgresStoreTest, TheSameHarvestsGiveTheSameAnswersAsSqlite) {
  std::unique_ptr<HarvestStore> sqlite = Opened(PathOf("h.db"));
  std::unique_ptr<HarvestStore> postgres = Opened(TestPostgresServer().Uri(NewTestDatabase()));
  ASSERT_TRUE(sqlite && postgres);
  Script(*sqlite);
  Script(*postgres);
  const std::string expected = Answers(*sqlite);
  ASSERT_NE(expected.find("page 0 a.com 1"), std::string::npos) << expected;
  EXPECT_EQ(Answers(*postgres), expected);
}

TEST_F(PostgresStoreTest, MadeFromNothingOrFromEveryEarlierSchema) {
  for (int version = 0; version < kStoreSchemaVersion; ++version) {
    SCOPED_TRACE(version);
    const std::string database = NewTestDatabase();
    std::string sql;
    for (int step = 0; step < version; ++step) sql += PostgresMigrationStep(step);
    if (version > 0) {
      sql += "UPDATE ruziduz_store SET schema_version = " + std::to_string(version) + ";";
      // A run of that version, which the steps after it must keep.
      // From version 2 on, its options are values already.
      sql += version < 2 ? "INSERT INTO runs (started_ms, program, rank_host, keyword_host, "
                           "options, list_digest, options_digest, finished) VALUES (1, 'cli', "
                           "'r', 'k', '--tsv --unique', 'x', 'y', 1);"
                         : "INSERT INTO runs (started_ms, program, rank_host, keyword_host, "
                           "options, list_digest, options_digest, finished, walked, "
                           "output_unique) VALUES (1, 'cli', 'r', 'k', '--tsv --unique', 'x', "
                           "'y', 1, 1, 1);";
      ASSERT_EQ(TestPostgresServer().Sql(database, sql), "");
    }
    {
      std::unique_ptr<HarvestStore> store = Opened(TestPostgresServer().Uri(database));
      ASSERT_TRUE(store);
      EXPECT_EQ(*store->db().QueryInt("SELECT schema_version FROM ruziduz_store"),
                kStoreSchemaVersion);
      ASSERT_TRUE(store->BeginRun({kProgramCli, {}, {"a.com"}, ""}));
    }
    Result<std::unique_ptr<HarvestStore>> again =
        HarvestStore::Open(TestPostgresServer().Uri(database), HarvestStore::Access::kReadOnly);
    ASSERT_TRUE(again) << again.reason();
    Result<std::vector<RunSummary>> runs = ListRuns(**again);
    ASSERT_TRUE(runs) << runs.reason();
    ASSERT_EQ(runs->size(), version > 0 ? 2u : 1u);
    if (version > 0) {
      // The older run's options became values.
      EXPECT_TRUE(runs->front().unique);
      EXPECT_TRUE(runs->front().walked);
    }
  }
}

// Programs opening one database with no store in it at once: one makes the
// store, and every other finds it made; none takes its tables, seen half
// made, for another program's.
TEST_F(PostgresStoreTest, ProgramsOpeningAnEmptyDatabaseAtOnceAllGetTheStore) {
  constexpr int kRounds = 10;
  constexpr int kPrograms = 6;
  for (int round = 0; round < kRounds; ++round) {
    const std::string uri = TestPostgresServer().Uri(NewTestDatabase());
    std::vector<std::string> failures(kPrograms);
    std::vector<std::thread> programs;
    for (int i = 0; i < kPrograms; ++i) {
      programs.emplace_back([&uri, &failures, i] {
        Result<std::unique_ptr<HarvestStore>> store =
            HarvestStore::Open(uri, HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0));
        if (!store) failures[i] = store.reason();
      });
    }
    for (std::thread& program : programs) program.join();
    for (int i = 0; i < kPrograms; ++i) {
      EXPECT_EQ(failures[i], "") << "round " << round << ", program " << i;
    }
  }
}

TEST_F(PostgresStoreTest, DatabasesThatAreNotOurStoreAreRefusedUntouched) {
  const struct {
    const char* name;
    const char* sql;
    const char* reason;
  } cases[] = {
      {"newer", "UPDATE ruziduz_store SET schema_version = 9", "made by a newer ruziduz (schema 9"},
      {"foreign", "CREATE TABLE runs (note TEXT); INSERT INTO runs VALUES ('theirs')",
       "not a harvest store"},
      {"foreign marker", "CREATE TABLE ruziduz_store (application TEXT, schema_version INTEGER)",
       "not a harvest store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string database = NewTestDatabase();
    if (std::string(c.name) == "newer") {
      ASSERT_TRUE(Opened(TestPostgresServer().Uri(database)));
    }
    ASSERT_EQ(TestPostgresServer().Sql(database, c.sql), "");
    const std::string dump =
        "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
        "WHERE schemaname = 'public'";
    const std::string before = TestPostgresServer().Sql(database, dump);
    for (const auto access : {HarvestStore::Access::kReadWrite, HarvestStore::Access::kReadOnly}) {
      Result<std::unique_ptr<HarvestStore>> opened =
          HarvestStore::Open(TestPostgresServer().Uri(database), access);
      ASSERT_FALSE(opened);
      EXPECT_NE(opened.reason().find(c.reason), std::string::npos) << opened.reason();
      EXPECT_EQ(opened.reason().find(PostgresServer::kPassword), std::string::npos);
    }
    // Nothing was made or changed: the foreign table still holds its row,
    // and no table of ours came beside it.
    EXPECT_EQ(TestPostgresServer().Sql(database, dump), before);
  }
}

TEST_F(PostgresStoreTest, LoginsAndRolesEachHaveADefinedEnd) {
  const std::string database = NewTestDatabase();
  ASSERT_TRUE(Opened(TestPostgresServer().Uri(database)));
  ASSERT_EQ(TestPostgresServer().Sql(database,
                                     "CREATE ROLE reader LOGIN PASSWORD 'read-pw'; "
                                     "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"),
            "");
  const std::string wrong =
      TestPostgresServer().Uri(database, true, PostgresServer::kUser, "not-the-pw");
  const std::string reader = TestPostgresServer().Uri(database, true, "reader", "read-pw");
  const std::string nowhere = "postgresql://someone:hidden-pw@127.0.0.1:1/" + database;
  const struct {
    const char* name;
    std::string uri;
    HarvestStore::Access access;
    const char* reason;  // "" when it opens
  } cases[] = {
      {"wrong password", wrong, HarvestStore::Access::kReadOnly, "password authentication failed"},
      {"unreachable", nowhere, HarvestStore::Access::kReadWrite, "127.0.0.1"},
      {"a reader reads", reader, HarvestStore::Access::kReadOnly, ""},
      {"a reader cannot harvest", reader, HarvestStore::Access::kReadWrite, "may only read"},
      {"no store there to resume", TestPostgresServer().Uri(NewTestDatabase()),
       HarvestStore::Access::kWriteExisting, "no store there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::unique_ptr<HarvestStore>> opened = HarvestStore::Open(c.uri, c.access);
    if (!*c.reason) {
      ASSERT_TRUE(opened) << opened.reason();
      EXPECT_TRUE(ListRuns(**opened));
      continue;
    }
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.reason().find(c.reason), std::string::npos) << opened.reason();
    EXPECT_EQ(opened.reason().rfind(ShownStoreName(c.uri) + ": ", 0), 0u) << opened.reason();
    for (const char* secret : {"not-the-pw", "hidden-pw", "read-pw", PostgresServer::kPassword}) {
      EXPECT_EQ(opened.reason().find(secret), std::string::npos) << opened.reason();
    }
  }
  EXPECT_EQ(TestPostgresServer().Sql(database, "SELECT 1 FROM runs"), "");
}

TEST_F(PostgresStoreTest, ARestartedServerLosesNoPage) {
  std::unique_ptr<HarvestStore> store = Opened(TestPostgresServer().Uri(NewTestDatabase()));
  ASSERT_TRUE(store);
  Result<std::int64_t> run = store->BeginRun({kProgramCli, {}, {"a.com", "b.com"}, ""});
  ASSERT_TRUE(run);
  ASSERT_TRUE(store->RecordPage(*run, 0, Page("a.com", 1, {"k1"}, 0), 200));
  // The server goes away between two batches and comes back a little later.
  ASSERT_TRUE(TestPostgresServer().Stop());
  std::thread restart([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    TestPostgresServer().Start();
  });
  const Status recorded = store->RecordPage(*run, 1, Page("b.com", 1, {"k2"}, 0), 200);
  restart.join();
  ASSERT_TRUE(recorded) << recorded.reason();
  ASSERT_TRUE(store->EndRun(*run, RunEnd::kFinished));
  for (const Text domain : {"a.com", "b.com"}) {
    Result<std::optional<DomainHarvest>> harvest = NewestHarvest(*store, domain);
    ASSERT_TRUE(harvest) << harvest.reason();
    EXPECT_TRUE(*harvest && (*harvest)->run == *run) << domain;
  }
}

// The wait for a lost server tells its watch how long it has waited, of
// kReconnectBound, as it goes; a watch that ends it fails the store
// as the bound does, and what was committed before stays.
TEST_F(PostgresStoreTest, AWaitForALostServerIsToldAndMayBeEnded) {
  const std::string database = NewTestDatabase();
  std::unique_ptr<HarvestStore> store = Opened(TestPostgresServer().Uri(database));
  ASSERT_TRUE(store);
  Result<std::int64_t> run = store->BeginRun({kProgramCli, {}, {"a.com", "b.com"}, ""});
  ASSERT_TRUE(run);
  ASSERT_TRUE(store->RecordPage(*run, 0, Page("a.com", 1, {"k1"}, 0), 200));
  std::vector<std::chrono::milliseconds> told;
  store->db().WatchReconnects(
      [&told](std::chrono::milliseconds waited, std::chrono::milliseconds bound) {
        EXPECT_EQ(bound, kReconnectBound);
        told.push_back(waited);
        return waited < std::chrono::milliseconds(1000);
      });
  ASSERT_TRUE(TestPostgresServer().Stop());
  const Status recorded = store->RecordPage(*run, 1, Page("b.com", 1, {"k2"}, 0), 200);
  ASSERT_TRUE(TestPostgresServer().Start());
  EXPECT_FALSE(recorded);
  EXPECT_FALSE(store->Commit());
  ASSERT_GE(told.size(), 2u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_GE(told.back(), std::chrono::milliseconds(1000));
  EXPECT_EQ(TestPostgresServer().Column(database, "SELECT position FROM pages"),
            std::vector<std::string>{"0"});
}

// Writes inside a transaction are sent ahead of their answers: the
// transaction still commits every one of them, or, when one failed, none,
// with that failure (the server answers such a COMMIT with a rollback).
TEST_F(PostgresStoreTest, WritesSentAheadCommitWholeOrFailTheCommit) {
  const struct {
    const char* name;
    std::vector<int> keys;
    const char* failure;  // part of the commit's reason; null: committed
  } kRows[] = {
      {"one write", {1}, nullptr},
      {"more writes than are sent ahead at once",
       [] {
         std::vector<int> keys(700);
         for (int i = 0; i < 700; ++i) keys[i] = i;
         return keys;
       }(),
       nullptr},
      {"a duplicate key among them", {1, 2, 2, 3}, "duplicate key"},
      {"a duplicate key after a full send",
       [] {
         std::vector<int> keys(300);
         for (int i = 0; i < 300; ++i) keys[i] = i;
         keys.push_back(5);
         return keys;
       }(),
       "duplicate key"},
  };
  for (const auto& row : kRows) {
    const std::string database = NewTestDatabase();
    Result<std::unique_ptr<PostgresDb>> db =
        PostgresDb::Connect(TestPostgresServer().Uri(database));
    ASSERT_TRUE(db) << row.name << ": " << db.reason();
    ASSERT_TRUE((*db)->Exec("CREATE TABLE t (k INTEGER PRIMARY KEY)")) << row.name;
    Result<WriteTransaction> transaction = WriteTransaction::Begin(**db);
    ASSERT_TRUE(transaction) << row.name;
    Result<std::unique_ptr<StoreStatement>> insert =
        (*db)->Prepare("INSERT INTO t VALUES (?1)", StatementResult::kNoRows);
    ASSERT_TRUE(insert) << row.name;
    for (const int key : row.keys) {
      (*insert)->Bind(1, key);
      // A write sent ahead fails at the latest with the commit.
      if (!(*insert)->Run()) break;
    }
    const Status committed = transaction->Commit();
    Result<std::int64_t> count = (*db)->QueryInt("SELECT count(*) FROM t");
    ASSERT_TRUE(count) << row.name << ": " << count.reason();
    if (row.failure) {
      EXPECT_FALSE(committed) << row.name;
      if (!committed) {
        EXPECT_NE(committed.reason().find(row.failure), std::string::npos) << row.name;
      }
      EXPECT_EQ(*count, 0) << row.name;
      EXPECT_FALSE((*db)->InTransaction()) << row.name;
    } else {
      EXPECT_TRUE(committed) << row.name << ": " << committed.reason();
      EXPECT_EQ(*count, static_cast<std::int64_t>(row.keys.size())) << row.name;
    }
  }
}

// The caller says what a statement gives, however its SQL is written: a
// write whose "returning" is in lower case gives its row in a transaction.
TEST_F(PostgresStoreTest, AWriteThatGivesRowsIsReadInATransaction) {
  Result<std::unique_ptr<PostgresDb>> db =
      PostgresDb::Connect(TestPostgresServer().Uri(NewTestDatabase()));
  ASSERT_TRUE(db) << db.reason();
  ASSERT_TRUE((*db)->Exec("CREATE TABLE t (k INTEGER PRIMARY KEY)"));
  Result<WriteTransaction> transaction = WriteTransaction::Begin(**db);
  ASSERT_TRUE(transaction);
  Result<std::unique_ptr<StoreStatement>> insert =
      (*db)->Prepare("INSERT INTO t VALUES (?1) returning k * 2", StatementResult::kRows);
  ASSERT_TRUE(insert);
  (*insert)->Bind(1, 21);
  const Result<bool> row = (*insert)->Step();
  ASSERT_TRUE(row) << row.reason();
  ASSERT_TRUE(*row);
  EXPECT_EQ((*insert)->Int(0), 42);
  (*insert)->Reset();
  EXPECT_TRUE(transaction->Commit());
}

TEST(PostgresParameters, QuestionMarksBecomeNumberedParameters) {
  int highest = 0;
  EXPECT_EQ(PostgresParameters("SELECT ?2, ?1, ?12", &highest), "SELECT $2, $1, $12");
  EXPECT_EQ(highest, 12);
}

}  // namespace
