// The store's connection on an SQLite file: a thin RAII wrapper of SQLite's
// C interface that adds nothing to SQLite's own behaviour. It only closes
// what it opens and turns every error code into a Failure that carries
// SQLite's message ("database is locked", "file is not a database").
//
// A connection and its statements belong to one thread at a time.
#ifndef RUZIDUZ_STORE_SQLITE_DB_H_
#define RUZIDUZ_STORE_SQLITE_DB_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "store/store_db.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement final : public StoreStatement {
 public:
  SqliteStatement& Bind(int i, std::int64_t value) override;
  SqliteStatement& BindText(int i, std::string_view value) override;
  SqliteStatement& BindBlob(int i, std::string_view value) override;
  Result<bool> Step() override;
  // Also clears the bindings and a kept bind failure.
  void Reset() override;
  std::int64_t Int(int column) const override;
  std::string Bytes(int column) const override;
  bool IsNull(int column) const override;

 private:
  friend class SqliteDb;
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  SqliteStatement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
  // Keeps the first failed bind for the next Step.
  void Bound(int code);

  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
  sqlite3* db_ = nullptr;
  std::optional<Failure> bindFailure_;
};

class SqliteDb final : public StoreDb {
 public:
  // Opens the database file at path, creating it when create is set (never
  // when readOnly). immutable (with readOnly) promises SQLite that nothing
  // changes the file while it is open, so it takes no lock and needs no
  // shared-memory file: the way to read a file on a read-only disk. Fails
  // with SQLite's reason.
  static Result<std::unique_ptr<SqliteDb>> Open(const std::string& path, bool readOnly, bool create,
                                                bool immutable = false);

  Status Exec(const std::string& sql) override;
  Result<std::unique_ptr<StoreStatement>> Prepare(std::string_view sql,
                                                  StatementResult gives) override;
  // BEGIN IMMEDIATE.
  Status BeginWrite() override;
  bool InTransaction() const override;
  // How long a statement waits for another connection's lock before it
  // fails with "database is locked".
  void SetBusyTimeout(int milliseconds);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  explicit SqliteDb(sqlite3* db) : db_(db) {}

  std::unique_ptr<sqlite3, Closer> db_;
};

#endif  // RUZIDUZ_STORE_SQLITE_DB_H_
