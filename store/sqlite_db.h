// A thin RAII wrapper of SQLite's C interface: one connection and the
// statements prepared on it. It adds nothing to SQLite's own behaviour; it
// only closes what it opens and turns every error code into a Status that
// carries SQLite's message ("database is locked", "file is not a database").
//
// A connection and its statements belong to one thread at a time.
#ifndef RUZIDUZ_STORE_SQLITE_DB_H_
#define RUZIDUZ_STORE_SQLITE_DB_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
 public:
  SqliteStatement() = default;

  // Binds the 1-based parameter i; a failure shows at the next Step.
  SqliteStatement& Bind(int i, std::int64_t value);
  SqliteStatement& BindText(int i, std::string_view value);
  SqliteStatement& BindBlob(int i, std::string_view value);
  SqliteStatement& BindNull(int i);

  // Runs one step: true when a row is there to read, false when done.
  // Fails with SQLite's message (SQLITE_BUSY after the busy time-out,
  // SQLITE_FULL, SQLITE_CORRUPT...).
  Result<bool> Step();
  // Steps to the end, for a statement that gives no row.
  Status Run();
  // Ready to run again with new bindings.
  void Reset();

  std::int64_t Int(int column) const;
  // Text or blob bytes of the 0-based column; empty for NULL.
  std::string Bytes(int column) const;
  bool IsNull(int column) const;

 private:
  friend class SqliteDb;
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  SqliteStatement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}

  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
  sqlite3* db_ = nullptr;
};

class SqliteDb {
 public:
  // Opens the database file at path, creating it when create is set (never
  // when readOnly). immutable (with readOnly) promises SQLite that nothing
  // changes the file while it is open, so it takes no lock and needs no
  // shared-memory file: the way to read a file on a read-only disk. Fails
  // with SQLite's reason.
  static Result<SqliteDb> Open(const std::string& path, bool readOnly, bool create,
                               bool immutable = false);

  // Runs statements that give no rows.
  Status Exec(const std::string& sql);
  Result<SqliteStatement> Prepare(std::string_view sql);
  // The first column of the first row of sql as a number (a PRAGMA, a
  // count); fails when sql gives no row.
  Result<std::int64_t> QueryInt(const std::string& sql);
  // How long a statement waits for another connection's lock before it
  // fails with "database is locked".
  void SetBusyTimeout(int milliseconds);
  std::int64_t LastInsertRowId() const;
  bool InTransaction() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  explicit SqliteDb(sqlite3* db) : db_(db) {}

  std::unique_ptr<sqlite3, Closer> db_;
};

#endif  // RUZIDUZ_STORE_SQLITE_DB_H_
