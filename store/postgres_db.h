// The store's connection on a PostgreSQL database, through libpq. It takes
// the statements written for both engines (parameters ?1, ?2 ...) and sends
// them with their parameters apart from the SQL, numbers and text as text,
// blobs as binary; results come back as text, a bytea column unescaped.
//
// A statement's rows are read whole when it first steps, so that another
// statement may run on the connection while the rows are read. A write that
// gives no rows (INSERT, UPDATE, DELETE without RETURNING) inside a
// transaction is sent without waiting for its answer; the answers are read
// together before the next statement that needs one, and at the latest by
// the COMMIT, which fails with the first write that failed: a batch of
// writes costs about one round trip to the server, not one each. A statement
// outside a transaction whose connection was lost waits up to
// kReconnectBound for the server to come back, and is sent again; the wait
// tells the connection's watch as it goes, and the watch may end it.
//
// The name the store is opened by is a libpq connection URI
// (postgresql://USER@HOST:PORT/DBNAME) or libpq's key=value pairs; the
// password may come from the name, PGPASSWORD, ~/.pgpass or a service file,
// as libpq takes it. ShownStoreName (harvest/store_name.h) gives the name
// without it, for every message.
//
// TLS is libpq's, as the name's sslmode and sslrootcert (or PGSSLMODE and
// PGSSLROOTCERT) ask for it. A server that fails verification is refused
// with a sentence that names the check that failed (its certificate not
// signed by the given authority, its name not the certificate's, no TLS at
// all); libpq's own words are the failure's detail. A server reached over
// TLS whose identity nothing checked (sslmode require, prefer, allow) is
// let through with a warning.
//
// A server's error is its primary message alone, one line; the rest it
// says (detail, hint, where in the statement, context) is the failure's
// detail, also one line.
//
// A connection and its statements belong to one thread at a time.
#ifndef RUZIDUZ_STORE_POSTGRES_DB_H_
#define RUZIDUZ_STORE_POSTGRES_DB_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store_db.h"

struct pg_conn;
struct pg_result;

class PostgresDb;

class PostgresStatement final : public StoreStatement {
 public:
  PostgresStatement& Bind(int i, std::int64_t value) override;
  PostgresStatement& BindText(int i, std::string_view value) override;
  PostgresStatement& BindBlob(int i, std::string_view value) override;
  Result<bool> Step() override;
  void Reset() override;
  std::int64_t Int(int column) const override;
  std::string Bytes(int column) const override;
  bool IsNull(int column) const override;

 private:
  friend class PostgresDb;
  struct Clearer {
    void operator()(pg_result* result) const;
  };
  PostgresStatement(PostgresDb* db, std::string sql, int parameters, StatementResult gives);
  void Set(int i, std::string value, bool binary);
  Status Execute();
  // Sends the statement with its parameters as libpq takes them, by the
  // name it was prepared under when it has one; true when sent.
  bool Send(pg_conn* connection) const;

  PostgresDb* db_;
  std::string sql_;
  bool writesOnly_;  // gives no rows: may be sent ahead inside a transaction
  // The name a write sent ahead is prepared under on the server, so that
  // the server plans it once, and the connection it was prepared on.
  std::string preparedName_;
  int preparedOn_ = -1;
  std::vector<std::string> values_;
  std::vector<int> binary_;
  std::optional<Failure> bindFailure_;
  std::unique_ptr<pg_result, Clearer> result_;
  int row_ = -1;
};

class PostgresDb final : public StoreDb {
 public:
  // Connects to the database uri names, waiting at most timeout (libpq
  // takes 2 s at least) unless the URI says otherwise. Fails with libpq's
  // reason, which names the host and never the password, or with the TLS
  // check the server failed.
  static Result<std::unique_ptr<PostgresDb>> Connect(
      const std::string& uri, std::chrono::seconds timeout = kConnectTimeout);

  Status Exec(const std::string& sql) override;
  Result<std::unique_ptr<StoreStatement>> Prepare(std::string_view sql,
                                                  StatementResult gives) override;
  // BEGIN.
  Status BeginWrite() override;
  bool InTransaction() const override;
  // Tries to connect again, every 200 ms, until kReconnectBound has passed
  // or the watch says to stop.
  bool Reconnected() override;
  void WatchReconnects(ReconnectWatch watch) override { watch_ = std::move(watch); }
  // The server not verified, and how to verify it; "" when it was, or when
  // the connection has no TLS.
  std::string ConnectionWarning() const override { return unverified_; }

 private:
  friend class PostgresStatement;
  struct Finisher {
    void operator()(pg_conn* connection) const;
  };
  explicit PostgresDb(pg_conn* connection) : connection_(connection) {}
  // Sets what every connection, new or made again, needs.
  Status SetUp();
  // Sends statement's write without waiting for its answer.
  Status SendAhead(PostgresStatement& statement);
  // Reads the answers of the writes sent ahead; gives the first failure.
  Status ReadAnswers();
  // One try to make the lost connection again; false when it failed, or
  // when goOn, asked as the try goes on, says to stop.
  bool Reset(const std::function<bool()>& goOn);

  std::unique_ptr<pg_conn, Finisher> connection_;
  ReconnectWatch watch_;
  std::string unverified_;
  int sentAhead_ = 0;  // writes whose answers are not read yet
  // Counts connections made again, and the failures of writes sent ahead:
  // either may have lost the statements prepared before.
  int connectionMade_ = 0;
  int prepared_ = 0;  // statements prepared so far, for their names
};

// The SQL with ?N parameters written $N, as PostgreSQL takes them; also
// gives the highest N.
std::string PostgresParameters(std::string_view sql, int* highest);

#endif  // RUZIDUZ_STORE_POSTGRES_DB_H_
