#include "store/store_schema.h"

#include <string>

namespace {

// Step i takes version i to version i + 1. A new version appends one step
// and never changes an earlier one: files in the field were made by them.
const char* const kSteps[] = {
    // 0 -> 1
    R"sql(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  started_ms INTEGER NOT NULL,
  ended_ms INTEGER,
  finished INTEGER NOT NULL DEFAULT 0,
  program TEXT NOT NULL,
  rank_host TEXT NOT NULL,
  keyword_host TEXT NOT NULL,
  options TEXT NOT NULL,
  list_digest TEXT NOT NULL,
  options_digest TEXT NOT NULL
);
CREATE INDEX runs_by_list ON runs (list_digest, options_digest);
CREATE TABLE run_domains (
  run INTEGER NOT NULL REFERENCES runs (id),
  position INTEGER NOT NULL,
  domain BLOB NOT NULL,
  PRIMARY KEY (run, position)
) WITHOUT ROWID;
CREATE INDEX run_domains_by_domain ON run_domains (domain, run);
CREATE TABLE pages (
  run INTEGER NOT NULL,
  position INTEGER NOT NULL,
  page INTEGER NOT NULL,
  read_ms INTEGER NOT NULL,
  http_status INTEGER NOT NULL,
  failure TEXT NOT NULL,
  tries INTEGER NOT NULL,
  further_pages INTEGER NOT NULL,
  keyword_count INTEGER NOT NULL,
  keywords BLOB NOT NULL,
  PRIMARY KEY (run, position, page),
  FOREIGN KEY (run, position) REFERENCES run_domains (run, position)
) WITHOUT ROWID;
)sql",
};
static_assert(std::size(kSteps) == kStoreSchemaVersion, "one step for each earlier version");

}  // namespace

const char* MigrationStep(int from) {
  return from >= 0 && from < kStoreSchemaVersion ? kSteps[from] : nullptr;
}

Status MigrateStore(SqliteDb& db) {
  // IMMEDIATE: two programs opening a new file at once must not both run
  // step 0; the second waits and then finds the version already current.
  if (Status begun = db.Exec("BEGIN IMMEDIATE"); !begun) return begun;
  const auto rollBack = [&db](Failure failure) -> Status {
    (void)db.Exec("ROLLBACK");
    return failure;
  };
  Result<std::int64_t> version = db.QueryInt("PRAGMA user_version");
  if (!version) return rollBack(version.failure());
  if (*version > kStoreSchemaVersion) {
    return rollBack(Fail("made by a newer ruziduz (schema " + std::to_string(*version) +
                         "; this one knows up to " + std::to_string(kStoreSchemaVersion) + ")"));
  }
  if (*version == kStoreSchemaVersion) return db.Exec("ROLLBACK");
  for (int from = static_cast<int>(*version); from < kStoreSchemaVersion; ++from) {
    if (Status step = db.Exec(MigrationStep(from)); !step) return rollBack(step.failure());
  }
  const Status marked = db.Exec("PRAGMA application_id = " + std::to_string(kStoreApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kStoreSchemaVersion));
  if (!marked) return rollBack(marked.failure());
  if (Status committed = db.Exec("COMMIT"); !committed) return rollBack(committed.failure());
  return {};
}
