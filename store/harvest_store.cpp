/*
 * Opens a harvest store in SQLite or PostgreSQL and records runs and their pages in it. Open sorts
 * the name by engine, opens and checks the database, and for writing prepares the page upsert.
 * BeginRun and EndRun write a run's row and its list. RecordPage only queues pages in batch_,
 * which Commit writes in one transaction when the interval has passed, before a run begins or
 * ends, and on destruction. A batch write that still fails after a reconnect rolls back, drops the
 * batch and breaks the store: each later write then returns that failure.
 */
#include "store/harvest_store.h"

#include <cstdio>
#include <filesystem>

#include "harvest/shown_keywords.h"
#include "harvest/store_name.h"
#include "store/postgres_store.h"
#include "store/sqlite_db.h"
#include "store/store_schema.h"
#include "text/utf8_path.h"

namespace {

// SQLite waits up to this long for another connection's lock before a statement fails as busy.
constexpr int kBusyTimeoutMs = 10000;

// Each byte is xored in and the hash then multiplied, wrapping modulo 2^64, in the manner of
// 64-bit FNV-1a; callers start from kFnvOffset.
std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;

// Always sixteen zero-padded lowercase hex digits; the buffer holds them and the terminator.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Whether the file holds anything at all: a database with no table yet and
// version 0 is a new store, anything else without our mark is not ours.
Result<bool> HasTables(StoreDb& db) {
  // sqlite_schema lists every table, index, view and trigger, so any of them counts.
  Result<std::int64_t> tables = db.QueryInt("SELECT count(*) FROM sqlite_schema");
  if (!tables) return tables.failure();
  return *tables > 0;
}

}  // namespace

std::string ListDigest(const std::vector<Text>& domains) {
  std::uint64_t hash = kFnvOffset;
  // Example: ["ab","c"] feeds "2:ab1:c" while ["a","bc"] feeds "1:a2:bc"; an empty list feeds
  // nothing and gives kFnvOffset in hex.
  for (const Text& domain : domains) {
    // The length first, so no two lists give the same bytes to the hash.
    hash = Fnv1a(hash, std::to_string(domain.size()) + ":");
    hash = Fnv1a(hash, domain);
  }
  return Hex(hash);
}

std::string TextDigest(const std::string& text) { return Hex(Fnv1a(kFnvOffset, text)); }

// Wall-clock milliseconds since 1970, the unit of started_ms, read_ms and ended_ms.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// Where no file is, whether one may be made: its folders are made here, the
// file by SQLite. Fails when path is a folder, or when access makes nothing.
Result<bool> CheckStoreFile(const std::string& path, HarvestStore::Access access) {
  std::error_code error;
  // With the error_code form nothing throws; an error other than a missing file leaves the type
  // none, so such a path counts as existing and is left for SQLite to open.
  const std::filesystem::file_status status = std::filesystem::status(Utf8Path(path), error);
  if (std::filesystem::is_directory(status)) return Fail("is a folder");
  const bool exists = status.type() != std::filesystem::file_type::not_found;
  // The result becomes SqliteDb::Open's create flag, so an existing file is opened as it is.
  if (exists) return false;
  // Only kReadWrite may make a new store; any other access fails on a missing file.
  if (access != HarvestStore::Access::kReadWrite) return Fail("no store there");
  const std::filesystem::path folder = Utf8Path(path).parent_path();
  std::error_code made;
  // A bare file name has an empty parent and needs no folder made.
  if (!folder.empty()) std::filesystem::create_directories(folder, made);
  if (made) return Fail("cannot make folder " + Utf8Name(folder) + ": " + made.message());
  return true;
}

// Opens an SQLite store file, checks that it is ours, and brings it up to
// date when it is to be written.
Result<std::unique_ptr<StoreDb>> OpenSqliteStore(const std::string& path,
                                                 HarvestStore::Access access) {
  const bool readOnly = access == HarvestStore::Access::kReadOnly;
  Result<bool> create = CheckStoreFile(path, access);
  if (!create) return create.failure();
  Result<std::unique_ptr<SqliteDb>> db = SqliteDb::Open(path, readOnly, *create);
  if (!db) return db.failure();
  (*db)->SetBusyTimeout(kBusyTimeoutMs);
  // Read before anything is written: the header alone tells a database from
  // another file, our store from another program's and a newer schema.
  Result<std::int64_t> owner = (*db)->QueryInt("PRAGMA application_id");
  if (!owner && readOnly) {
    // A store in WAL mode on a read-only disk cannot have the shared-memory
    // file made beside it; nothing can write there either, so it is read as
    // an immutable file.
    Result<std::unique_ptr<SqliteDb>> immutable = SqliteDb::Open(path, true, false, true);
    // If the immutable open or its read fails too, the first failure in owner is the one reported.
    if (immutable) {
      Result<std::int64_t> again = (*immutable)->QueryInt("PRAGMA application_id");
      if (again) {
        db = std::move(immutable);
        owner = again;
      }
    }
  }
  if (!owner) return owner.failure();
  Result<std::int64_t> version = (*db)->QueryInt("PRAGMA user_version");
  if (!version) return version.failure();
  // Reading the schema also finds a file whose first page is damaged.
  Result<bool> tables = HasTables(**db);
  if (!tables) return tables.failure();
  // Example: application_id 0, user_version 0 and no tables is a new empty store and passes; id 0
  // with any table, or any other foreign id, is refused.
  if (*owner != kStoreApplicationId && (*owner != 0 || *version != 0 || *tables)) {
    return Fail("not a harvest store");
  }
  // A schema newer than kStoreSchemaVersion is refused for every access.
  if (*version > kStoreSchemaVersion) return Fail(NewerSchemaReason(*version));
  if (readOnly) {
    // Read-only access needs the current schema exactly, since bringing it up to date writes.
    if (*version < kStoreSchemaVersion) {
      return Fail("an older store, which cannot be brought up to date read-only");
    }
    return std::unique_ptr<StoreDb>(std::move(*db));
  }
  // Writable connections alone switch to WAL, which lets readers go on while a writer commits,
  // before migration brings the schema to kStoreSchemaVersion.
  if (Status wal = (*db)->Exec("PRAGMA journal_mode = WAL"); !wal) return wal.failure();
  if (Status s = (*db)->Exec("PRAGMA synchronous = NORMAL"); !s) return s.failure();
  if (Status migrated = MigrateSqliteStore(**db); !migrated) return migrated.failure();
  return std::unique_ptr<StoreDb>(std::move(*db));
}

}  // namespace

Result<std::unique_ptr<HarvestStore>> HarvestStore::Open(const std::string& name, Access access,
                                                         std::chrono::milliseconds commitInterval,
                                                         std::chrono::seconds connectTimeout) {
  const std::string shown = ShownStoreName(name);
  // A name that looks like a database address is never made a file.
  const Result<StoreEngine> engine = ClassifyStoreName(name);
  // Each failure from here on is prefixed with the shown name.
  if (!engine) return Within(shown + ": ", engine.failure());
  const bool postgres = *engine == StoreEngine::kPostgres;
  Result<std::unique_ptr<StoreDb>> db =
      postgres ? OpenPostgresStore(PostgresConnectionName(name), access, connectTimeout)
               : OpenSqliteStore(name, access);
  if (!db) return Within(shown + ": ", db.failure());
  std::unique_ptr<HarvestStore> store(new HarvestStore(shown, std::move(*db), commitInterval));
  store->postgres_ = postgres;
  // Only writable stores prepare the page insert, which WriteBatch reuses for every page.
  if (access != Access::kReadOnly) {
    if (Status prepared = store->PrepareWrites(); !prepared) {
      return Within(shown + ": ", prepared.failure());
    }
  }
  return store;
}

// Destruction writes any waiting batch; a failure there cannot be reported.
HarvestStore::~HarvestStore() { (void)Commit(); }

Status HarvestStore::PrepareWrites() {
  // The upsert makes a page written again for the same run, position and page replace the earlier
  // row's columns instead of failing on the key.
  Result<std::unique_ptr<StoreStatement>> statement = db_->Prepare(
      "INSERT INTO pages (run, position, page, read_ms, http_status, "
      "failure, tries, further_pages, keyword_count, keywords) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
      "ON CONFLICT (run, position, page) DO UPDATE SET read_ms = excluded.read_ms, "
      "http_status = excluded.http_status, failure = excluded.failure, "
      "tries = excluded.tries, further_pages = excluded.further_pages, "
      "keyword_count = excluded.keyword_count, keywords = excluded.keywords",
      StatementResult::kNoRows);
  if (!statement) return statement.failure();
  insertPage_ = std::move(*statement);
  return {};
}

Status HarvestStore::Broken(Failure failure) {
  // Rolls back a transaction the failed write left open and drops the waiting pages; broken_ then
  // turns away later writes with this failure.
  if (db_->InTransaction()) (void)db_->Exec("ROLLBACK");
  batch_.clear();
  broken_ = failure;
  return failure;
}

Result<std::int64_t> HarvestStore::BeginRun(const RunIdentity& run) {
  if (broken_) return *broken_;
  // Waiting pages go in first, in their own transaction, before this one begins.
  if (Status committed = Commit(); !committed) return committed.failure();
  Result<WriteTransaction> transaction = WriteTransaction::Begin(*db_);
  if (!transaction) return transaction.failure();
  Result<std::unique_ptr<StoreStatement>> insert = db_->Prepare(
      "INSERT INTO runs (started_ms, program, rank_host, keyword_host, options, list_digest, "
      "options_digest, output_unique) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) RETURNING id",
      StatementResult::kRows);
  if (!insert) return insert.failure();
  (*insert)
      ->Bind(1, NowMs())
      .BindText(2, run.program)
      .BindText(3, run.hosts.rankHost)
      .BindText(4, run.hosts.keywordHost)
      .BindText(5, run.options)
      .BindText(6, ListDigest(run.domains))
      .BindText(7, TextDigest(run.options))
      .Bind(8, run.unique ? 1 : 0);
  // RETURNING id yields one row, holding the new run's id.
  std::int64_t id = 0;
  const Status inserted = EachRow(**insert, [&id](const StoreStatement& row) -> Status {
    id = row.Int(0);
    return {};
  });
  if (!inserted) return inserted.failure();
  Result<std::unique_ptr<StoreStatement>> domain =
      db_->Prepare("INSERT INTO run_domains (run, position, domain) VALUES (?1, ?2, ?3)",
                   StatementResult::kNoRows);
  if (!domain) return domain.failure();
  // Each domain goes in as a blob with its 0-based place in the list, the same position the pages
  // rows use.
  for (std::size_t i = 0; i < run.domains.size(); ++i) {
    (*domain)->Bind(1, id).Bind(2, static_cast<std::int64_t>(i)).BindBlob(3, run.domains[i]);
    if (Status s = (*domain)->Run(); !s) return s.failure();
  }
  // The run row and its domain list commit together here.
  if (Status committed = transaction->Commit(); !committed) return committed.failure();
  return id;
}

Result<std::optional<std::int64_t>> HarvestStore::FindUnfinishedRun(const RunIdentity& run) {
  Result<std::unique_ptr<StoreStatement>> candidates = db_->Prepare(
      "SELECT id FROM runs WHERE list_digest = ?1 AND options_digest = ?2 AND finished = 0 "
      "AND program = ?3 AND options = ?4 AND rank_host = ?5 AND keyword_host = ?6 "
      "ORDER BY id DESC",
      StatementResult::kRows);
  if (!candidates) return candidates.failure();
  (*candidates)
      ->BindText(1, ListDigest(run.domains))
      .BindText(2, TextDigest(run.options))
      .BindText(3, run.program)
      .BindText(4, run.options)
      .BindText(5, run.hosts.rankHost)
      .BindText(6, run.hosts.keywordHost);
  std::vector<std::int64_t> ids;
  const Status listed = EachRow(**candidates, [&ids](const StoreStatement& row) -> Status {
    ids.push_back(row.Int(0));
    return {};
  });
  if (!listed) return listed.failure();
  // ids come in descending order, so the newest run whose list truly matches is returned; none
  // gives an empty optional.
  for (const std::int64_t id : ids) {
    // The digest only narrows the search: the list itself must be the same.
    Result<std::vector<Text>> list = RunDomains(id);
    if (!list) return list.failure();
    if (*list == run.domains) return std::optional<std::int64_t>(id);
  }
  return std::optional<std::int64_t>();
}

Result<std::vector<Text>> HarvestStore::RunDomains(std::int64_t run) {
  Result<std::unique_ptr<StoreStatement>> list = db_->Prepare(
      "SELECT domain FROM run_domains WHERE run = ?1 ORDER BY position", StatementResult::kRows);
  if (!list) return list.failure();
  (*list)->Bind(1, run);
  std::vector<Text> domains;
  const Status read = EachRow(**list, [&domains](const StoreStatement& row) -> Status {
    domains.push_back(row.Bytes(0));
    return {};
  });
  if (!read) return read.failure();
  return domains;
}

Result<std::map<std::pair<std::size_t, int>, PageResult>> HarvestStore::ReadPages(
    std::int64_t run) {
  std::map<std::pair<std::size_t, int>, PageResult> pages;
  Result<std::unique_ptr<StoreStatement>> read = db_->Prepare(
      "SELECT position, page, further_pages, tries, keywords FROM pages "
      "WHERE run = ?1 AND failure = ''",
      StatementResult::kRows);
  if (!read) return read.failure();
  (*read)->Bind(1, run);
  const Status all = EachRow(**read, [&pages](const StoreStatement& row) -> Status {
    // Only pages without a failure are read, keyed by position and page; the upsert key keeps one
    // row per run, position and page.
    PageResult& page = pages[{static_cast<std::size_t>(row.Int(0)), static_cast<int>(row.Int(1))}];
    page.request.page = static_cast<int>(row.Int(1));
    page.furtherPages = static_cast<int>(row.Int(2));
    page.tries = static_cast<int>(row.Int(3));
    page.keywords = UnpackKeywords(row.Bytes(4));
    return {};
  });
  if (!all) return all.failure();
  return pages;
}

Status HarvestStore::RecordPage(std::int64_t run, std::size_t position, const PageResult& page,
                                int httpStatus) {
  if (broken_) return *broken_;
  // batchStart_ marks the oldest waiting page, so the interval counts from it, not from the
  // latest.
  if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
  batch_.push_back({run, position, NowMs(), httpStatus, page.request.page, page.failure, page.tries,
                    page.furtherPages, static_cast<std::int64_t>(page.keywords.size()),
                    PackKeywords(page.keywords)});
  // With a zero interval every page commits as it is recorded.
  return CommitIfDue();
}

Status HarvestStore::CommitIfDue() {
  // Example: with a 2 s interval, pages recorded at 0 s and 1 s wait, and one at 2.5 s writes all
  // three.
  if (batch_.empty() || std::chrono::steady_clock::now() - batchStart_ < commitInterval_) return {};
  return Commit();
}

Status HarvestStore::WriteBatch() {
  // The batch waits in memory and goes in one short transaction: holding
  // the write lock between pages would starve another program writing the
  // same store.
  Result<WriteTransaction> transaction = WriteTransaction::Begin(*db_);
  if (!transaction) return transaction.failure();
  // The one prepared statement is reused for each page, with all ten parameters bound again.
  for (const WaitingPage& page : batch_) {
    insertPage_->Bind(1, page.run)
        .Bind(2, static_cast<std::int64_t>(page.position))
        .Bind(3, page.number)
        .Bind(4, page.readMs)
        .Bind(5, page.httpStatus)
        .BindText(6, page.failure)
        .Bind(7, page.tries)
        .Bind(8, page.furtherPages)
        .Bind(9, page.keywordCount)
        .BindBlob(10, page.keywords);
    // Reset readies the failed statement for its next use.
    if (Status s = insertPage_->Run(); !s) {
      insertPage_->Reset();
      return s;
    }
  }
  return transaction->Commit();
}

Status HarvestStore::Commit() {
  if (broken_) return *broken_;
  if (batch_.empty()) return {};
  Status written = WriteBatch();
  // A server that restarts is waited for, and the batch written again whole.
  if (!written && db_->Reconnected()) written = WriteBatch();
  if (!written) return Broken(written.failure());
  batch_.clear();
  return {};
}

Status HarvestStore::EndRun(std::int64_t run, RunEnd end) {
  // Waiting pages commit before the run is marked, so a run is marked ended only once its recorded
  // pages are written.
  if (Status committed = Commit(); !committed) return committed;
  Result<std::unique_ptr<StoreStatement>> update =
      db_->Prepare("UPDATE runs SET ended_ms = ?2, walked = ?3, finished = ?4 WHERE id = ?1",
                   StatementResult::kNoRows);
  if (!update) return Broken(update.failure());
  (*update)
      ->Bind(1, run)
      .Bind(2, NowMs())
      .Bind(3, end == RunEnd::kStopped ? 0 : 1)
      .Bind(4, end == RunEnd::kFinished ? 1 : 0);
  // Example: kStopped writes walked 0 and finished 0, kFinished writes 1 and 1, and any other end
  // writes walked 1 and finished 0; like Commit, a failure is retried once after a reconnect and
  // otherwise breaks the store.
  Status s = (*update)->Run();
  if (!s && db_->Reconnected()) s = (*update)->Run();
  if (!s) return Broken(s.failure());
  return {};
}
