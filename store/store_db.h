// The SQL connection a harvest store stands on, whichever engine holds it:
// an SQLite file (store/sqlite_db.h) or a PostgreSQL database
// (store/postgres_db.h). The store's writes and queries are written once
// against this interface, in the SQL both engines read alike; parameters
// are written ?1, ?2 ... and each engine takes them its own way. A shared
// run (store/shared_run.h) exists on PostgreSQL alone, and its SQL is
// PostgreSQL's own.
//
// Besides the interface: a row loop and a transaction guard, so that no
// caller writes the step-and-read loop or a rollback by hand.
//
// A connection and its statements belong to one thread at a time.
#ifndef RUZIDUZ_STORE_STORE_DB_H_
#define RUZIDUZ_STORE_STORE_DB_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

// How long a store on a server waits for it to answer a new connection.
inline constexpr std::chrono::seconds kConnectTimeout(10);
// How long a store waits for its lost server to come back before it fails.
inline constexpr std::chrono::milliseconds kReconnectBound(60000);

// Told, at least every 200 ms while a lost server is waited for, how long
// it has been waited for so far and for how long it will be; gives false
// to stop waiting at once (the run was interrupted, or its owner waits
// less), and the store then fails as after the bound.
using ReconnectWatch =
    std::function<bool(std::chrono::milliseconds waited, std::chrono::milliseconds bound)>;

class StoreStatement {
 public:
  virtual ~StoreStatement() = default;

  // Binds the 1-based parameter i. A failure to bind (an index out of
  // range, no memory) is kept and given by the next Step.
  virtual StoreStatement& Bind(int i, std::int64_t value) = 0;
  virtual StoreStatement& BindText(int i, std::string_view value) = 0;
  virtual StoreStatement& BindBlob(int i, std::string_view value) = 0;

  // Runs one step: true when a row is there to read, false when done.
  // Fails with the engine's message (locked, disk full, connection lost).
  virtual Result<bool> Step() = 0;
  // Ready to run again with new bindings.
  virtual void Reset() = 0;

  virtual std::int64_t Int(int column) const = 0;
  // Text or blob bytes of the 0-based column; empty for NULL.
  virtual std::string Bytes(int column) const = 0;
  virtual bool IsNull(int column) const = 0;

  // Steps to the end, for a statement that gives no row; then resets it.
  Status Run();
};

// What a prepared statement gives, as its caller states it. A PostgreSQL
// store sends a statement that gives no rows ahead inside a transaction,
// without waiting for its answer; one that gives rows (a SELECT, a write
// with RETURNING) is always waited for, so no row is lost.
enum class StatementResult { kRows, kNoRows };

class StoreDb {
 public:
  virtual ~StoreDb() = default;

  // Runs statements that give no rows (several, separated by semicolons).
  virtual Status Exec(const std::string& sql) = 0;
  // Fails with the engine's message for SQL it cannot prepare (SQLite at
  // once, PostgreSQL at the first Step).
  virtual Result<std::unique_ptr<StoreStatement>> Prepare(std::string_view sql,
                                                          StatementResult gives) = 0;
  // Starts a transaction that writes: SQLite takes its write lock at once
  // (waiting up to the busy time-out), so that two writers never deadlock.
  virtual Status BeginWrite() = 0;
  virtual bool InTransaction() const = 0;
  // After a failed statement: true when the connection had been lost and
  // is back within kReconnectBound (the server restarted) and the watch
  // let it wait. An SQLite file is never lost: false.
  virtual bool Reconnected() { return false; }
  // Installs what is told while a lost connection is waited for; none by
  // default. An SQLite file is never waited for.
  virtual void WatchReconnects(ReconnectWatch) {}
  // What the user should be told of how the connection was made, though it
  // works: a server reached over TLS without checking who it is. "" when
  // there is nothing to tell (an SQLite file never has).
  virtual std::string ConnectionWarning() const { return ""; }

  // The first column of the first row of sql as a number; fails when sql
  // gives no row.
  Result<std::int64_t> QueryInt(const std::string& sql);
};

// Hands each row of statement to onRow until the rows end or onRow fails;
// then resets the statement. Gives the first failure of either.
Status EachRow(StoreStatement& statement,
               const std::function<Status(const StoreStatement& row)>& onRow);

// A write transaction that rolls back unless committed: every early return
// between Begin and Commit leaves the database as it was.
class WriteTransaction {
 public:
  // Fails with the engine's reason (locked past the busy time-out).
  static Result<WriteTransaction> Begin(StoreDb& db);
  WriteTransaction(WriteTransaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  ~WriteTransaction();

  // Commits; a failed commit is rolled back, and its reason given.
  Status Commit();

 private:
  explicit WriteTransaction(StoreDb& db) : db_(&db) {}
  StoreDb* db_;
};

#endif  // RUZIDUZ_STORE_STORE_DB_H_
