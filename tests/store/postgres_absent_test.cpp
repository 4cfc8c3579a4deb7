// The Windows build has no libpq: a team store's name, in any form libpq
// takes, is refused with the reason, the password stays out of it, and no
// file is made in its place.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/harvest_store.h"

TEST(PostgresAbsent, ATeamStoreIsRefusedWithTheReason) {
  static const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"postgresql://seo:secret@db.example.com/harvest", "postgresql://seo@db.example.com/harvest"},
      {"POSTGRES://seo:secret@db.example.com/harvest", "POSTGRES://seo@db.example.com/harvest"},
      {"host=db.example.com password=secret dbname=harvest", "host=db.example.com dbname=harvest"},
  };
  for (const auto& c : cases) {
    for (const HarvestStore::Access access :
         {HarvestStore::Access::kReadOnly, HarvestStore::Access::kReadWrite}) {
      const Result<std::unique_ptr<HarvestStore>> store = HarvestStore::Open(c.name, access);
      ASSERT_FALSE(store) << c.name;
      EXPECT_EQ(store.reason(),
                std::string(c.shown) +
                    ": this Windows build keeps its store in a file and cannot reach PostgreSQL; "
                    "name a store file, or harvest into the team store from the Linux build");
      std::error_code error;
      EXPECT_FALSE(std::filesystem::exists(c.name, error)) << c.name;
    }
  }
}
