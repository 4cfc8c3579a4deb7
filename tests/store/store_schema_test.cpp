// The store's file: made from nothing or brought up from every earlier
// schema, and every file that is not a store of ours refused untouched.
#include <sqlite3.h>

#include "store/harvest_store.h"
#include "store/store_schema.h"
#include "tests/store/store_fixture.h"

namespace {

// A raw connection, for files the store itself would never make.
void RawExec(const std::string& path, const std::string& sql) {
  // sqlite3_open creates a missing file, so this also makes files in a chosen state; an ASSERT
  // failure returns only from this helper, leaving the test failed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A failed query gives -1, so the comparison fails instead of dereferencing an error.
std::int64_t Pragma(HarvestStore& store, const std::string& name) {
  Result<std::int64_t> value = store.db().QueryInt("PRAGMA " + name);
  return value ? *value : -1;
}

// A store with one run of two pages.
void MakeStore(const std::string& path) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(path, HarvestStore::Access::kReadWrite);
  ASSERT_TRUE(store) << store.reason();
  // The run is ended as finished, so the file holds one complete run of two pages.
  Result<std::int64_t> run = (*store)->BeginRun({kProgramCli, {}, {"a.com"}, ""});
  ASSERT_TRUE(run) << run.reason();
  ASSERT_TRUE((*store)->RecordPage(*run, 0, Page("a.com", 1, {"k1", "k2"}, 1), 200));
  ASSERT_TRUE((*store)->RecordPage(*run, 0, Page("a.com", 2, {"k3"}), 200));
  ASSERT_TRUE((*store)->EndRun(*run, RunEnd::kFinished));
}

TEST_F(StoreTest, MadeFromNothingOrFromEveryEarlierSchema) {
  struct Case {
    std::string name;
    int version;     // the file's schema before it is opened; -1: no file
    bool emptyFile;  // a file of no bytes at all
  };
  // Together with the loop below, with kStoreSchemaVersion at 3 this gives five cases: no file,
  // empty file, and schemas 0, 1 and 2. The empty file has emptyFile set, so the writing branch
  // below skips it.
  std::vector<Case> cases = {{"no file", -1, false}, {"empty file", 0, true}};
  for (int version = 0; version < kStoreSchemaVersion; ++version) {
    cases.push_back({"schema " + std::to_string(version), version, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so files from earlier cases cannot leak into later ones.
    const std::string path = PathOf(c.name + "/harvest.db");
    std::filesystem::create_directories(folder_ / c.name);
    if (c.emptyFile) WriteFile(c.name + "/harvest.db", "");
    if (c.version >= 0 && !c.emptyFile) {
      // The file as that version left it: its steps, its version number.
      std::string sql;
      // A version-v file gets steps 0 through v-1 in order; for example, version 2 gets steps 0
      // and 1. Version 0 gets no steps and no application_id, only user_version 0.
      for (int step = 0; step < c.version; ++step) sql += MigrationStep(step);
      if (c.version > 0) sql += "PRAGMA application_id = " + std::to_string(kStoreApplicationId);
      RawExec(path, sql + "; PRAGMA user_version = " + std::to_string(c.version));
    }
    {
      Result<std::unique_ptr<HarvestStore>> store =
          HarvestStore::Open(path, HarvestStore::Access::kReadWrite);
      ASSERT_TRUE(store) << store.reason();
      EXPECT_EQ(Pragma(**store, "user_version"), kStoreSchemaVersion);
      EXPECT_EQ(Pragma(**store, "application_id"), kStoreApplicationId);
      // journal_mode answers with text, not an integer, so it is read through a statement rather
      // than QueryInt.
      Result<std::unique_ptr<StoreStatement>> mode =
          (*store)->db().Prepare("PRAGMA journal_mode", StatementResult::kRows);
      ASSERT_TRUE(mode);
      ASSERT_TRUE((*mode)->Step());
      EXPECT_EQ((*mode)->Bytes(0), "wal");
      (*mode)->Reset();
      // A run that can be begun shows the migrated tables accept writes.
      Result<std::int64_t> run = (*store)->BeginRun({kProgramCli, {}, {"a.com"}, ""});
      EXPECT_TRUE(run) << run.reason();
    }
    // Opened again, it is taken as it is, the run kept.
    Result<std::unique_ptr<HarvestStore>> again =
        HarvestStore::Open(path, HarvestStore::Access::kReadOnly);
    ASSERT_TRUE(again) << again.reason();
    EXPECT_EQ(*(*again)->db().QueryInt("SELECT count(*) FROM runs"), 1);
  }
}

TEST_F(StoreTest, EveryEarlierVersionHasOneStep) {
  for (int version = 0; version < kStoreSchemaVersion; ++version) {
    EXPECT_NE(MigrationStep(version), nullptr) << version;
  }
  // MigrationStep gives nullptr at the current version, marking where the steps end.
  EXPECT_EQ(MigrationStep(kStoreSchemaVersion), nullptr);
}

TEST_F(StoreTest, FilesThatAreNotOurStoreAreRefusedUntouched) {
  const std::string good = PathOf("good.db");
  MakeStore(good);
  const std::string store = ReadFile(good);
  // The good store must exceed 4096 bytes, so both the cut at 60 bytes and the overwrite from byte
  // 100 land inside real content.
  ASSERT_GT(store.size(), 4096u);
  const std::string newer = std::to_string(kStoreSchemaVersion + 1);
  const struct {
    const char* name;
    std::string reason;  // a part of the reason
  } cases[] = {
      {"text.db", "file is not a database"},
      {"truncated.db", "malformed"},
      {"other.db", "not a harvest store"},
      {"newer.db", "made by a newer ruziduz (schema " + newer + "; this one knows up to " +
                       std::to_string(kStoreSchemaVersion) + ")"},
      {"corrupt.db", "malformed"},
      {"folder.db", "is a folder"},
  };
  WriteFile("text.db", std::string(5000, 'x'));
  // Sixty bytes stop inside SQLite's 100-byte file header.
  WriteFile("truncated.db", store.substr(0, 60));
  // This is a valid SQLite database but lacks the store's application_id.
  RawExec(PathOf("other.db"), "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
  MakeStore(PathOf("newer.db"));
  // This is a real store stamped one version past the newest this build knows.
  RawExec(PathOf("newer.db"), "PRAGMA user_version = " + newer);
  // The header stays, the schema page and everything after it is garbage.
  WriteFile("corrupt.db", store.substr(0, 100) + std::string(store.size() - 100, '\xA5'));
  std::filesystem::create_directory(folder_ / "folder.db");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    // A folder has no bytes to compare, so "" stands for it and the check at the end skips it.
    const std::string before = std::filesystem::is_directory(path) ? "" : ReadFile(path);
    for (const auto access : {HarvestStore::Access::kReadWrite, HarvestStore::Access::kReadOnly}) {
      Result<std::unique_ptr<HarvestStore>> opened = HarvestStore::Open(path, access);
      ASSERT_FALSE(opened);
      // rfind at offset 0 tests that the reason begins with "path: ".
      EXPECT_EQ(opened.reason().rfind(path + ": ", 0), 0u) << opened.reason();
      EXPECT_NE(opened.reason().find(c.reason), std::string::npos) << opened.reason();
    }
    if (!std::filesystem::is_directory(path)) {
      // The file must be byte-for-byte unchanged after both access modes were refused.
      EXPECT_EQ(ReadFile(path), before);
    }
  }
}

TEST_F(StoreTest, ReadOnlyNeedsAFile) {
  Result<std::unique_ptr<HarvestStore>> opened =
      HarvestStore::Open(PathOf("none.db"), HarvestStore::Access::kReadOnly);
  ASSERT_FALSE(opened);
  // Unlike a read-write open, which makes the file (the "no file" case above), a read-only open
  // neither creates it nor succeeds.
  EXPECT_EQ(opened.reason(), PathOf("none.db") + ": no store there");
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.db")));
}

}  // namespace
