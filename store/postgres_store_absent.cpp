/*
 * Refuses every PostgreSQL store. Each call, whatever its arguments, fails with one fixed reason
 * that names what to use instead.
 */
#include "store/postgres_store.h"

Result<std::unique_ptr<StoreDb>> OpenPostgresStore(const std::string&, HarvestStore::Access,
                                                   std::chrono::seconds) {
  return Fail(
      "this Windows build keeps its store in a file and cannot reach PostgreSQL; name a store "
      "file, or harvest into the team store from the Linux build");
}
