// The store's tables, and the steps that bring a file of any earlier schema
// to the current one. The schema's version is the file's user_version (0 for
// a new, empty file) and its owner is marked by application_id, so that
// another program's database is never taken for a store.
//
// Version 1 (the first):
//   runs         one row a run: start and end (milliseconds since 1970, UTC;
//                end NULL until the run stops, so a killed run keeps none),
//                finished (1 once every page was read), the program ("cli"
//                or "window"), the two hosts, the output options as text
//                ("--tsv --unique"; "" for the window) and digests of the
//                domain list and of those options
//   run_domains  the run's domain list: place (from 0) and the domain's
//                bytes as the engine requests it (GB18030)
//   pages        one row a page as read: run, place, page number, when it
//                was read, HTTP status (0: none), failure ("" when read),
//                tries, the first page's further-page count (-1: none, or a
//                further page), so a resumed run need not fetch it again,
//                and the page's keywords: their number, and their GBK bytes
//                exactly as harvested, in page order, each followed by a
//                zero byte (a keyword never holds one). One row a page
//                rather than a row a keyword: a tenth of the rows to write
//                and to read back, and a smaller file.
// A page that is read again (a failed page on resume) replaces its row.
#ifndef RUZIDUZ_STORE_STORE_SCHEMA_H_
#define RUZIDUZ_STORE_STORE_SCHEMA_H_

#include "store/sqlite_db.h"

inline constexpr int kStoreSchemaVersion = 1;
// "RZDZ": the application_id of a store.
inline constexpr int kStoreApplicationId = 0x525A445A;

// The SQL that takes a file from version `from` to from + 1; there is one
// for each version below kStoreSchemaVersion.
const char* MigrationStep(int from);

// Brings db (writable, open in no transaction) from its user_version to
// kStoreSchemaVersion, all steps in one transaction: either every step is
// applied or none. Fails when the file's version is newer than this
// program's, leaving it untouched, or with SQLite's reason.
Status MigrateStore(SqliteDb& db);

#endif  // RUZIDUZ_STORE_STORE_SCHEMA_H_
