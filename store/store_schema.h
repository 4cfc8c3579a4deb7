// The store's tables, and the steps that bring a database of any earlier
// schema to the current one, for each engine. The tables, their columns
// and what each holds are written in the SQL of the steps (store_schema.cpp);
// both engines hold the same columns under the same names.
//
// Versions: 1, the first; 2 adds runs.walked (the run went through its
// whole list, failures included), runs.output_unique (--unique as a value
// rather than in the options text) and run_claims (a shared run's domains
// and who holds each); 3 adds runs.starter_lease_until_ms (whether a
// shared run's starting program still lives).
//
// An SQLite file keeps its version in user_version (0 for a new, empty
// file) and is marked as ours by application_id, so that another program's
// database is never taken for a store. A PostgreSQL database keeps both in
// the one-row table ruziduz_store.
#ifndef RUZIDUZ_STORE_STORE_SCHEMA_H_
#define RUZIDUZ_STORE_STORE_SCHEMA_H_

#include <cstdint>
#include <string>

#include "store/store_db.h"

inline constexpr int kStoreSchemaVersion = 3;
// "RZDZ": the application_id of a store.
inline constexpr int kStoreApplicationId = 0x525A445A;

// The SQL that takes an SQLite file, or a PostgreSQL database, from version
// `from` to from + 1; there is one for each version below
// kStoreSchemaVersion, and nullptr past it.
const char* MigrationStep(int from);
const char* PostgresMigrationStep(int from);

// The reason given for a store of a schema newer than this program knows.
std::string NewerSchemaReason(std::int64_t version);

// Brings an SQLite file (writable, open in no transaction) from its
// user_version to kStoreSchemaVersion, all steps in one transaction: either
// every step is applied or none. Fails when the file's version is newer than
// this program's, leaving it untouched, or with SQLite's reason.
Status MigrateSqliteStore(StoreDb& db);

// What a PostgreSQL database holds of ours: its schema version (0: none of
// our tables), or a failure when it holds tables of our names that are not
// ours.
Result<std::int64_t> PostgresStoreVersion(StoreDb& db);
// The same as MigrateSqliteStore for a PostgreSQL database; an advisory
// lock keeps two programs from migrating at once.
Status MigratePostgresStore(StoreDb& db);

#endif  // RUZIDUZ_STORE_STORE_SCHEMA_H_
