#include "store/postgres_store.h"

#include "store/postgres_db.h"
#include "store/store_schema.h"

// Connects to a PostgreSQL store, checks that its tables are ours, and
// brings them up to date when they are to be written.
Result<std::unique_ptr<StoreDb>> OpenPostgresStore(const std::string& uri,
                                                   HarvestStore::Access access,
                                                   std::chrono::seconds connectTimeout) {
  Result<std::unique_ptr<PostgresDb>> db = PostgresDb::Connect(uri, connectTimeout);
  if (!db) return db.failure();
  Result<std::int64_t> version = PostgresStoreVersion(**db);
  if (!version) return version.failure();
  if (*version > kStoreSchemaVersion) return Fail(NewerSchemaReason(*version));
  if (*version == 0 && access != HarvestStore::Access::kReadWrite) {
    return Fail("no store there");
  }
  if (access == HarvestStore::Access::kReadOnly) {
    if (*version < kStoreSchemaVersion) {
      return Fail("an older store, which cannot be brought up to date read-only");
    }
    return std::unique_ptr<StoreDb>(std::move(*db));
  }
  if (*version == kStoreSchemaVersion) {
    // Asked before anything is written, so that a role that may only read
    // is told so once, and the store stays as it was.
    Result<std::int64_t> writable = (*db)->QueryInt(
        "SELECT count(*) FROM (VALUES ('runs'), ('run_domains'), ('pages'), ('run_claims')) "
        "t(name) WHERE has_table_privilege(name, 'INSERT') AND "
        "has_table_privilege(name, 'UPDATE')");
    if (!writable) return writable.failure();
    if (*writable != 4) return Fail("this role may only read the store: a harvest needs to write");
  }
  if (Status migrated = MigratePostgresStore(**db); !migrated) return migrated.failure();
  return std::unique_ptr<StoreDb>(std::move(*db));
}
