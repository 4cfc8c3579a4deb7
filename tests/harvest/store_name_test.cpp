// Store names: what each names (a file, a PostgreSQL database, or an address
// refused), the form messages show without a password, and which hold one.
// Every build runs these, the Windows one too, which has no libpq.
#include "harvest/store_name.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreName, WhatANameNames) {
  static const struct {
    const char* name;
    StoreEngine engine;
  } accepted[] = {
      {"postgresql://rz@127.0.0.1:5432/rz", StoreEngine::kPostgres},
      {"POSTGRESQL://rz:secret@127.0.0.1:5432/rz", StoreEngine::kPostgres},
      {"Postgres://rz@h/db", StoreEngine::kPostgres},
      {"host=127.0.0.1 user=rz password=secret dbname=rz", StoreEngine::kPostgres},
      {"  host = 127.0.0.1  password='a \\' b' dbname=rz", StoreEngine::kPostgres},
      {"dbname=''", StoreEngine::kPostgres},
      {"/home/me/h.db", StoreEngine::kFile},
      {"h.db", StoreEngine::kFile},
      {"my:pw@file.db", StoreEngine::kFile},
      {"./host=h.db", StoreEngine::kFile},
      {"C:\\Users\\me\\h.db", StoreEngine::kFile},
      {"=h.db", StoreEngine::kFile},
      {"9a=h.db", StoreEngine::kFile},
  };
  for (const auto& c : accepted) {
    const Result<StoreEngine> engine = ClassifyStoreName(c.name);
    ASSERT_TRUE(engine) << c.name << ": " << engine.reason();
    EXPECT_EQ(*engine, c.engine) << c.name;
  }

  static const struct {
    const char* name;
    const char* reason;  // a part of it
  } refused[] = {
      {"postgresq://rz:secret@127.0.0.1:5432/rz", "postgresql://USER@HOST/DBNAME"},
      {"mysql://rz:secret@127.0.0.1/rz", "not a store address this program knows"},
      {"file:///home/me/h.db", "not a store address"},
      {"postgresql:/h/db", "not a PostgreSQL URI"},
      {"POSTGRES:h", "not a PostgreSQL URI"},
      {"host=h password='unterminated", "single quotes"},
      {"host=h pass word=x", "KEYWORD=VALUE"},
      {"host='h'x", "KEYWORD=VALUE"},
  };
  for (const auto& c : refused) {
    const Result<StoreEngine> engine = ClassifyStoreName(c.name);
    ASSERT_FALSE(engine) << c.name;
    EXPECT_NE(engine.reason().find(c.reason), std::string::npos)
        << c.name << ": " << engine.reason();
    EXPECT_EQ(engine.reason().find("secret"), std::string::npos) << engine.reason();
  }
}

TEST(StoreName, ShownWithoutAPassword) {
  static const struct {
    const char* given;
    const char* shown;
    bool holdsPassword;
  } cases[] = {
      {"postgresql://u:pw@h:5432/db", "postgresql://u@h:5432/db", true},
      {"POSTGRESQL://u:pw@h:5432/db", "POSTGRESQL://u@h:5432/db", true},
      {"postgres://u:p%40w@h/db?sslmode=require", "postgres://u@h/db?sslmode=require", true},
      {"postgresql://u@h/db?password=pw&sslmode=disable", "postgresql://u@h/db?sslmode=disable",
       true},
      {"postgresql://h/db?sslmode=disable&sslpassword=pw", "postgresql://h/db?sslmode=disable",
       true},
      {"postgresql://h/db?password=pw", "postgresql://h/db", true},
      {"postgresql://h/db?passwd=pw", "postgresql://h/db?passwd=...", false},
      {"postgresql://u:pw@h1:5432,h2:5433/db", "postgresql://u@h1:5432,h2:5433/db", true},
      {"postgresql://u@h/db", "postgresql://u@h/db", false},
      {"postgresql://", "postgresql://", false},
      {"postgresq://u:pw@h/db", "postgresq://u@h/db", false},
      {"host=h user=u password=pw dbname=d", "host=h user=u dbname=d", true},
      {"password = 'p w' host=h", "host=h", true},
      {"host=h sslpassword=\\ pw", "host=h", true},
      {"host=h passwd=pw dbname=d", "host=h passwd=... dbname=d", false},
      {"host=h dbname='my db'", "host=h dbname='my db'", false},
      {"host=h password='pw", "host=h ...", false},
      {"host=h pass word=pw", "host=h ...", false},
      {"/home/me/h.db", "/home/me/h.db", false},
      {"my:pw@file.db", "my:pw@file.db", false},  // a file path is a path
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownStoreName(c.given), c.shown) << c.given;
    EXPECT_EQ(StoreNameHoldsPassword(c.given), c.holdsPassword) << c.given;
  }
}

// libpq knows its URI schemes in lower case only.
TEST(StoreName, ConnectionNameAsLibpqTakesIt) {
  EXPECT_EQ(PostgresConnectionName("POSTGRESQL://U:Pw@H/Db"), "postgresql://U:Pw@H/Db");
  EXPECT_EQ(PostgresConnectionName("Postgres://h/db"), "postgres://h/db");
  EXPECT_EQ(PostgresConnectionName("host=H password=Pw"), "host=H password=Pw");
}

}  // namespace
