/*
 * Implements the store's connection and statement interface over SQLite's C API. SqliteDb opens
 * the file and prepares statements; each SqliteStatement owns its sqlite3_stmt and keeps the
 * connection pointer only to read error messages. A bind failure is held until Step, so chained
 * Bind calls need no checks, and Reset clears it along with the bindings.
 */
#include "store/sqlite_db.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>

namespace {

// sqlite3_errmsg describes the connection's latest error; without a connection, only the code's
// generic text is available.
Failure SqliteFailure(sqlite3* db, int code) {
  return Fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

// Keeps only the first failure: if binds of 5 and then 7 both fail, Step reports the one for 5.
void SqliteStatement::Bound(int code) {
  if (code != SQLITE_OK && !bindFailure_) bindFailure_ = SqliteFailure(db_, code);
}

SqliteStatement& SqliteStatement::Bind(int i, std::int64_t value) {
  Bound(sqlite3_bind_int64(statement_.get(), i, value));
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so value may end right after the call.
SqliteStatement& SqliteStatement::BindText(int i, std::string_view value) {
  Bound(sqlite3_bind_text(statement_.get(), i, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int i, std::string_view value) {
  // A zero-length blob stays a blob, not NULL: sqlite3_bind_blob with a null
  // pointer would bind NULL.
  static const char kNothing = 0;
  Bound(sqlite3_bind_blob(statement_.get(), i, value.empty() ? &kNothing : value.data(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

// A kept bind failure is returned without stepping. On an error the message is taken before the
// reset, and the reset lets the statement run again.
Result<bool> SqliteStatement::Step() {
  if (bindFailure_) return *bindFailure_;
  const int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Failure failure = SqliteFailure(db_, code);
  sqlite3_reset(statement_.get());
  return failure;
}

// sqlite3_reset keeps bindings, so clear_bindings sets every parameter back to NULL before new
// ones are bound.
void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
  bindFailure_.reset();
}

std::int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

// sqlite3_column_blob gives null for NULL and for a zero-length value, and both read as an empty
// string. The size is read after the pointer, in the order SQLite asks.
std::string SqliteStatement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string();
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

void SqliteDb::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Result<std::unique_ptr<SqliteDb>> SqliteDb::Open(const std::string& path, bool readOnly,
                                                 bool create, bool immutable) {
  sqlite3* raw = nullptr;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // CREATE is added only for a writable open, because SQLite does not accept CREATE together with
  // READONLY.
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  // The path is a file name; only the immutable form goes through a URI,
  // with every byte that could mean something there percent-encoded.
  std::string name = path;
  // immutable counts only with readOnly; otherwise the plain path is opened.
  if (immutable && readOnly) {
    name = "file:";
    for (const unsigned char c : path) {
      // Only letters, digits and / . - _ pass unchanged. A space becomes %20 and ? becomes %3F, so
      // no byte of the path can end the URI's path or start its query.
      if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
        name += static_cast<char>(c);
      } else {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        name += escape;
      }
    }
    name += "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  // NOMUTEX drops SQLite's per-connection locking, relying on one thread at a time using the
  // connection.
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is wrapped before the code is checked because SQLite can return a handle even when
  // the open fails. Its Closer frees the handle on the failed return, after the message has been
  // read.
  std::unique_ptr<SqliteDb> db(new SqliteDb(raw));
  if (code != SQLITE_OK) {
    return Fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
  }
  // Extended codes tell, for example, which kind of I/O error occurred rather than the primary
  // code alone.
  sqlite3_extended_result_codes(raw, 1);
  return db;
}

Status SqliteDb::Exec(const std::string& sql) {
  const int code = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return SqliteFailure(db_.get(), code);
  return {};
}

// SQLite steps every statement where it stands: what it gives changes nothing.
Result<std::unique_ptr<StoreStatement>> SqliteDb::Prepare(std::string_view sql, StatementResult) {
  sqlite3_stmt* statement = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
  const int code = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return SqliteFailure(db_.get(), code);
  }
  return std::unique_ptr<StoreStatement>(new SqliteStatement(statement, db_.get()));
}

Status SqliteDb::BeginWrite() { return Exec("BEGIN IMMEDIATE"); }

void SqliteDb::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_.get(), milliseconds); }

// SQLite is in autocommit mode outside an explicit transaction, so zero means a transaction is
// open.
bool SqliteDb::InTransaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }
