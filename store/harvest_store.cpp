#include "store/harvest_store.h"

#include <cstdio>
#include <filesystem>

#include "store/store_schema.h"
#include "text/utf8_path.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Whether the file holds anything at all: a database with no table yet and
// version 0 is a new store, anything else without our mark is not ours.
Result<bool> HasTables(SqliteDb& db) {
  Result<std::int64_t> tables = db.QueryInt("SELECT count(*) FROM sqlite_schema");
  if (!tables) return tables.failure();
  return *tables > 0;
}

}  // namespace

std::string ListDigest(const std::vector<Text>& domains) {
  std::uint64_t hash = kFnvOffset;
  for (const Text& domain : domains) {
    // The length first, so no two lists give the same bytes to the hash.
    hash = Fnv1a(hash, std::to_string(domain.size()) + ":");
    hash = Fnv1a(hash, domain);
  }
  return Hex(hash);
}

std::string TextDigest(const std::string& text) { return Hex(Fnv1a(kFnvOffset, text)); }

std::string PackKeywords(const TextArray& keywords) {
  std::string packed;
  for (const Text& keyword : keywords) {
    packed += keyword;
    packed += '\0';
  }
  return packed;
}

TextArray UnpackKeywords(std::string_view packed) {
  TextArray keywords;
  for (std::size_t end = packed.find('\0'); end != std::string_view::npos;
       end = packed.find('\0')) {
    keywords.emplace_back(packed.substr(0, end));
    packed.remove_prefix(end + 1);
  }
  return keywords;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Result<std::unique_ptr<HarvestStore>> HarvestStore::Open(const std::string& path, Access access,
                                                         std::chrono::milliseconds commitInterval) {
  const bool readOnly = access == Access::kReadOnly;
  const auto failed = [&path](const std::string& why) { return Fail(path + ": " + why); };
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(Utf8Path(path), error);
  if (std::filesystem::is_directory(status)) return failed("is a folder");
  const bool exists = status.type() != std::filesystem::file_type::not_found;
  if (!exists && readOnly) return failed("no store there");
  if (!exists) {
    const std::filesystem::path folder = Utf8Path(path).parent_path();
    std::error_code made;
    if (!folder.empty()) std::filesystem::create_directories(folder, made);
    if (made) return failed("cannot make folder " + Utf8Name(folder) + ": " + made.message());
  }

  Result<SqliteDb> db = SqliteDb::Open(path, readOnly, !exists);
  if (!db) return failed(db.reason());
  db->SetBusyTimeout(kBusyTimeoutMs);
  // Read before anything is written: the header alone tells a database from
  // another file, our store from another program's and a newer schema.
  Result<std::int64_t> owner = db->QueryInt("PRAGMA application_id");
  if (!owner && readOnly) {
    // A store in WAL mode on a read-only disk cannot have the shared-memory
    // file made beside it; nothing can write there either, so it is read as
    // an immutable file.
    Result<SqliteDb> immutable = SqliteDb::Open(path, true, false, true);
    if (immutable) {
      Result<std::int64_t> again = immutable->QueryInt("PRAGMA application_id");
      if (again) {
        db = std::move(immutable);
        owner = again;
      }
    }
  }
  if (!owner) return failed(owner.reason());
  Result<std::int64_t> version = db->QueryInt("PRAGMA user_version");
  if (!version) return failed(version.reason());
  // Reading the schema also finds a file whose first page is damaged.
  Result<bool> tables = HasTables(*db);
  if (!tables) return failed(tables.reason());
  if (*owner != kStoreApplicationId && (*owner != 0 || *version != 0 || *tables)) {
    return failed("not a harvest store");
  }
  if (*version > kStoreSchemaVersion) {
    return failed("made by a newer ruziduz (schema " + std::to_string(*version) +
                  "; this one knows up to " + std::to_string(kStoreSchemaVersion) + ")");
  }
  if (readOnly) {
    if (*version < kStoreSchemaVersion) {
      return failed("an older store, which cannot be brought up to date read-only");
    }
  } else {
    {
      // journal_mode gives a row; the statement is finalised before the next.
      Result<SqliteStatement> wal = db->Prepare("PRAGMA journal_mode = WAL");
      if (!wal) return failed(wal.reason());
      if (Result<bool> row = wal->Step(); !row) return failed(row.reason());
    }
    if (Status s = db->Exec("PRAGMA synchronous = NORMAL"); !s) return failed(s.reason());
    if (Status migrated = MigrateStore(*db); !migrated) return failed(migrated.reason());
  }
  std::unique_ptr<HarvestStore> store(new HarvestStore(path, std::move(*db), commitInterval));
  if (!readOnly) {
    if (Status prepared = store->Prepared(); !prepared) return failed(prepared.reason());
  }
  return store;
}

HarvestStore::~HarvestStore() { (void)Commit(); }

Status HarvestStore::Prepared() {
  Result<SqliteStatement> statement = db_.Prepare(
      "INSERT OR REPLACE INTO pages (run, position, page, read_ms, http_status, "
      "failure, tries, further_pages, keyword_count, keywords) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  if (!statement) return statement.failure();
  insertPage_ = std::move(*statement);
  return {};
}

Status HarvestStore::Broken(Failure failure) {
  if (db_.InTransaction()) (void)db_.Exec("ROLLBACK");
  batch_.clear();
  broken_ = failure;
  return failure;
}

Result<std::int64_t> HarvestStore::BeginRun(const RunIdentity& run) {
  if (broken_) return *broken_;
  if (Status committed = Commit(); !committed) return committed.failure();
  if (Status begun = db_.Exec("BEGIN IMMEDIATE"); !begun) return begun.failure();
  const auto rollBack = [this](Failure failure) -> Result<std::int64_t> {
    (void)db_.Exec("ROLLBACK");
    return failure;
  };
  Result<SqliteStatement> insert = db_.Prepare(
      "INSERT INTO runs (started_ms, program, rank_host, keyword_host, options, list_digest, "
      "options_digest) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!insert) return rollBack(insert.failure());
  insert->Bind(1, NowMs())
      .BindText(2, run.program)
      .BindText(3, run.hosts.rankHost)
      .BindText(4, run.hosts.keywordHost)
      .BindText(5, run.options)
      .BindText(6, ListDigest(run.domains))
      .BindText(7, TextDigest(run.options));
  if (Status s = insert->Run(); !s) return rollBack(s.failure());
  const std::int64_t id = db_.LastInsertRowId();
  Result<SqliteStatement> domain =
      db_.Prepare("INSERT INTO run_domains (run, position, domain) VALUES (?1, ?2, ?3)");
  if (!domain) return rollBack(domain.failure());
  for (std::size_t i = 0; i < run.domains.size(); ++i) {
    domain->Bind(1, id).Bind(2, static_cast<std::int64_t>(i)).BindBlob(3, run.domains[i]);
    if (Status s = domain->Run(); !s) return rollBack(s.failure());
  }
  if (Status committed = db_.Exec("COMMIT"); !committed) return rollBack(committed.failure());
  return id;
}

Result<std::optional<std::int64_t>> HarvestStore::FindUnfinishedRun(const RunIdentity& run) {
  Result<SqliteStatement> candidates = db_.Prepare(
      "SELECT id FROM runs WHERE list_digest = ?1 AND options_digest = ?2 AND finished = 0 "
      "AND program = ?3 AND options = ?4 AND rank_host = ?5 AND keyword_host = ?6 "
      "ORDER BY id DESC");
  if (!candidates) return candidates.failure();
  candidates->BindText(1, ListDigest(run.domains))
      .BindText(2, TextDigest(run.options))
      .BindText(3, run.program)
      .BindText(4, run.options)
      .BindText(5, run.hosts.rankHost)
      .BindText(6, run.hosts.keywordHost);
  Result<SqliteStatement> list =
      db_.Prepare("SELECT domain FROM run_domains WHERE run = ?1 ORDER BY position");
  if (!list) return list.failure();
  for (;;) {
    Result<bool> row = candidates->Step();
    if (!row) return row.failure();
    if (!*row) return std::optional<std::int64_t>();
    const std::int64_t id = candidates->Int(0);
    // The digest only narrows the search: the list itself must be the same.
    list->Bind(1, id);
    std::size_t i = 0;
    bool same = true;
    for (;;) {
      Result<bool> domain = list->Step();
      if (!domain) return domain.failure();
      if (!*domain) break;
      if (i >= run.domains.size() || list->Bytes(0) != run.domains[i]) same = false;
      ++i;
    }
    list->Reset();
    if (same && i == run.domains.size()) return std::optional<std::int64_t>(id);
  }
}

Result<std::map<std::pair<std::size_t, int>, PageResult>> HarvestStore::ReadPages(
    std::int64_t run) {
  std::map<std::pair<std::size_t, int>, PageResult> pages;
  Result<SqliteStatement> read = db_.Prepare(
      "SELECT position, page, further_pages, tries, keywords FROM pages "
      "WHERE run = ?1 AND failure = ''");
  if (!read) return read.failure();
  read->Bind(1, run);
  for (;;) {
    Result<bool> row = read->Step();
    if (!row) return row.failure();
    if (!*row) return pages;
    PageResult& page =
        pages[{static_cast<std::size_t>(read->Int(0)), static_cast<int>(read->Int(1))}];
    page.request.page = static_cast<int>(read->Int(1));
    page.furtherPages = static_cast<int>(read->Int(2));
    page.tries = static_cast<int>(read->Int(3));
    page.keywords = UnpackKeywords(read->Bytes(4));
  }
}

Status HarvestStore::RecordPage(std::int64_t run, std::size_t position, const PageResult& page,
                                int httpStatus) {
  if (broken_) return *broken_;
  if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
  batch_.push_back({run, position, NowMs(), httpStatus, page.request.page, page.failure, page.tries,
                    page.furtherPages, static_cast<std::int64_t>(page.keywords.size()),
                    PackKeywords(page.keywords)});
  return CommitIfDue();
}

Status HarvestStore::CommitIfDue() {
  if (batch_.empty() || std::chrono::steady_clock::now() - batchStart_ < commitInterval_) return {};
  return Commit();
}

Status HarvestStore::Commit() {
  if (broken_) return *broken_;
  if (batch_.empty()) return {};
  // The batch waits in memory and goes in one short transaction: holding
  // the write lock between pages would starve another program writing the
  // same store.
  if (Status begun = db_.Exec("BEGIN IMMEDIATE"); !begun) return Broken(begun.failure());
  for (const WaitingPage& page : batch_) {
    insertPage_.Bind(1, page.run)
        .Bind(2, static_cast<std::int64_t>(page.position))
        .Bind(3, page.number)
        .Bind(4, page.readMs)
        .Bind(5, page.httpStatus)
        .BindText(6, page.failure)
        .Bind(7, page.tries)
        .Bind(8, page.furtherPages)
        .Bind(9, page.keywordCount)
        .BindBlob(10, page.keywords);
    if (Status s = insertPage_.Run(); !s) return Broken(s.failure());
  }
  if (Status committed = db_.Exec("COMMIT"); !committed) return Broken(committed.failure());
  batch_.clear();
  return {};
}

Status HarvestStore::EndRun(std::int64_t run, bool finished) {
  if (Status committed = Commit(); !committed) return committed;
  Result<SqliteStatement> end =
      db_.Prepare("UPDATE runs SET ended_ms = ?2, finished = ?3 WHERE id = ?1");
  if (!end) return Broken(end.failure());
  end->Bind(1, run).Bind(2, NowMs()).Bind(3, finished ? 1 : 0);
  if (Status s = end->Run(); !s) return Broken(s.failure());
  return {};
}
