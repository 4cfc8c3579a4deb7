/*
 * Implements the engine-independent helpers on top of StoreStatement and StoreDb: stepping to the
 * end, reading one number, looping over rows, and a guard that rolls back unless Commit ran.
 */
#include "store/store_db.h"

Status StoreStatement::Run() {
  for (;;) {
    Result<bool> row = Step();
    if (!row) return row.failure();
    if (!*row) break;
  }
  Reset();
  return {};
}

Result<std::int64_t> StoreDb::QueryInt(const std::string& sql) {
  Result<std::unique_ptr<StoreStatement>> statement = Prepare(sql, StatementResult::kRows);
  if (!statement) return statement.failure();
  Result<bool> row = (*statement)->Step();
  if (!row) return row.failure();
  // The SQL text goes into the failure so the caller sees which query gave nothing.
  if (!*row) return Fail("no row from " + sql);
  return (*statement)->Int(0);
}

Status EachRow(StoreStatement& statement,
               const std::function<Status(const StoreStatement& row)>& onRow) {
  for (;;) {
    Result<bool> row = statement.Step();
    if (!row) return row.failure();
    if (!*row) break;
    if (Status taken = onRow(statement); !taken) {
      statement.Reset();
      return taken;
    }
  }
  statement.Reset();
  return {};
}

Result<WriteTransaction> WriteTransaction::Begin(StoreDb& db) {
  if (Status begun = db.BeginWrite(); !begun) return begun.failure();
  return WriteTransaction(db);
}

WriteTransaction::~WriteTransaction() {
  // After a move or a Commit, db_ is null and nothing happens. The outcome of the ROLLBACK is
  // ignored.
  if (db_ && db_->InTransaction()) (void)db_->Exec("ROLLBACK");
}

Status WriteTransaction::Commit() {
  StoreDb* db = db_;
  // db_ is cleared first, so the destructor does nothing once Commit has run.
  db_ = nullptr;
  if (Status committed = db->Exec("COMMIT"); !committed) {
    if (db->InTransaction()) (void)db->Exec("ROLLBACK");
    return committed;
  }
  return {};
}
