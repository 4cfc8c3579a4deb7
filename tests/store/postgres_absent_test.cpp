// The Windows build has no libpq: a team store's name is refused with the
// reason, and the password stays out of it.
#include <gtest/gtest.h>

#include "store/harvest_store.h"

TEST(PostgresAbsent, ATeamStoreIsRefusedWithTheReason) {
  for (const HarvestStore::Access access :
       {HarvestStore::Access::kReadOnly, HarvestStore::Access::kReadWrite}) {
    const Result<std::unique_ptr<HarvestStore>> store =
        HarvestStore::Open("postgresql://seo:secret@db.example.com/harvest", access);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.reason(),
              "postgresql://seo@db.example.com/harvest: this Windows build keeps its store in a "
              "file and cannot reach PostgreSQL; name a store file, or harvest into the team "
              "store from the Linux build");
  }
}
