// Opening a store on a PostgreSQL database: the connection, the check that
// its tables are ours and of a version this program knows, and their
// migration when the store is to be written. postgres_store.cpp does it
// through libpq; the Windows build, which has no libpq, has
// postgres_store_absent.cpp, which refuses every such store.
#ifndef RUZIDUZ_STORE_POSTGRES_STORE_H_
#define RUZIDUZ_STORE_POSTGRES_STORE_H_

#include <chrono>
#include <memory>
#include <string>

#include "base/result.h"
#include "store/harvest_store.h"
#include "store/store_db.h"

// Waits at most connectTimeout for the server. Fails with libpq's reason
// (which names the host, never the password), or with why the database is
// not a store this program may use as access asks.
Result<std::unique_ptr<StoreDb>> OpenPostgresStore(const std::string& uri,
                                                   HarvestStore::Access access,
                                                   std::chrono::seconds connectTimeout);

#endif  // RUZIDUZ_STORE_POSTGRES_STORE_H_
