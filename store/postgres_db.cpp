#include "store/postgres_db.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

#include "harvest/store_name.h"
#include "store/socket_wait.h"

namespace {

// How often a wait for a lost server looks at its watch, and how long it
// rests between tries that the server refused at once.
constexpr std::chrono::milliseconds kWatchEvery(200);

// PostgreSQL's type id of bytea (pg_type.h).
constexpr Oid kByteaType = 17;

// text on one line: the line breaks and tabs of a server's message (its
// context is lines of its own) as blanks, none at the end.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A message of libpq's own (a connection refused, lost): its first line is
// what went wrong, the lines after it (a hint, another host's failure) the
// detail.
Failure MessageFailure(const char* message) {
  std::string_view text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t lineEnd = text.find('\n');
  std::string reason = OneLine(text.substr(0, lineEnd));
  if (reason.empty()) reason = "connection failed";
  return Fail(std::move(reason),
              lineEnd == std::string_view::npos ? "" : OneLine(text.substr(lineEnd + 1)));
}

// The value libpq took for one of the connection's options, from the name,
// the environment or its default; "" when it has none.
std::string ConnectionOption(pg_conn* connection, std::string_view keyword) {
  std::string value;
  PQconninfoOption* options = PQconninfo(connection);
  for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
    if (keyword == option->keyword && option->val) value = option->val;
  }
  PQconninfoFree(options);
  return value;
}

// The certificate authority the connection verifies its server with.
std::string AuthorityFile(pg_conn* connection) {
  const std::string given = ConnectionOption(connection, "sslrootcert");
  return given.empty() ? PostgresAuthorityFile() : given;
}

// A refusal of TLS verification in words that name the check; "" for any
// other failure. libpq's text is matched as it reads untranslated (the
// batch command sets no message locale); a translated one keeps libpq's
// own words.
std::string TlsRefusal(pg_conn* connection, std::string_view said) {
  const auto says = [said](std::string_view part) { return said.find(part) != said.npos; };
  // OpenSSL's verdict, the same for a stranger's signature and an expired
  // certificate.
  if (says("certificate verify failed")) {
    return "the server's certificate is not signed by the certificate authority in " +
           AuthorityFile(connection) + " (or is out of date)";
  }
  if (says("does not match host name")) {
    const char* host = PQhost(connection);
    return "the server name " + std::string(host && *host ? host : "given") +
           " does not match the names its certificate holds";
  }
  if (says("root certificate file") && says("does not exist")) {
    return "no certificate authority to verify the server with: " + AuthorityFile(connection) +
           " does not exist (name the team's with sslrootcert= or PGSSLROOTCERT)";
  }
  if (says("server does not support SSL")) {
    return "the server offers no TLS, which sslmode=" + ConnectionOption(connection, "sslmode") +
           " requires";
  }
  return "";
}

// Why a connection failed: a TLS check it failed named in a sentence, with
// libpq's words as the detail; anything else as libpq says it.
Failure ConnectFailure(pg_conn* connection) {
  const char* message = PQerrorMessage(connection);
  const std::string said = OneLine(message ? message : "");
  std::string refusal = TlsRefusal(connection, said);
  if (refusal.empty()) return MessageFailure(message);
  return Fail(std::move(refusal), said);
}

// A warning for a connection encrypted to a server nothing verified: the
// modes below verify-ca take any certificate, so anyone on the way may pose
// as the server. "" for a verified connection or one without TLS.
std::string UnverifiedServer(pg_conn* connection) {
  if (!PQsslInUse(connection)) return "";
  const std::string mode = ConnectionOption(connection, "sslmode");
  if (mode == "verify-full" || mode == "verify-ca") return "";
  return "the server is not verified (sslmode=" + mode +
         " does not check that its certificate is the team's and names this host); add "
         "sslmode=verify-full and sslrootcert=CA-FILE to the store's name, or set "
         "PGSSLROOTCERT";
}

// The line of sql that holds the position the server names: it counts
// characters from 1, and the statement goes as UTF-8, whose continuation
// bytes start no character.
std::string StatementLine(std::string_view sql, const char* position) {
  const long wanted = position ? std::strtol(position, nullptr, 10) : 0;
  if (wanted < 1 || sql.empty()) return "";
  long characters = 0;
  std::size_t at = 0;
  for (; at < sql.size(); ++at) {
    if ((static_cast<unsigned char>(sql[at]) & 0xC0) != 0x80 && ++characters == wanted) break;
  }
  if (at >= sql.size()) return "";
  const std::size_t before = sql.substr(0, at).rfind('\n');
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  const std::size_t lineNumber =
      1 + static_cast<std::size_t>(std::count(sql.begin(), sql.begin() + start, '\n'));
  std::string_view line = sql.substr(start, sql.find('\n', at) - start);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return "line " + std::to_string(lineNumber) + " of the statement: " + OneLine(line);
}

// A statement's failure: the server's primary message as the reason; its
// detail, hint, the place in sql it names and its context as the detail.
// A failure with no result from the server is libpq's own.
Failure ResultFailure(pg_conn* connection, const PGresult* result, std::string_view sql = "") {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (!primary || !*primary) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    return MessageFailure(message && *message ? message : PQerrorMessage(connection));
  }
  std::string detail;
  const auto add = [&detail](const std::string& part) {
    if (part.empty()) return;
    detail += (detail.empty() ? "" : "; ") + part;
  };
  const auto field = [result](int code, const char* label) {
    const char* value = PQresultErrorField(result, code);
    return value && *value ? label + OneLine(value) : std::string();
  };
  add(field(PG_DIAG_MESSAGE_DETAIL, "detail: "));
  add(field(PG_DIAG_MESSAGE_HINT, "hint: "));
  add(StatementLine(sql, PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION)));
  add(field(PG_DIAG_CONTEXT, "context: "));
  add(field(PG_DIAG_SQLSTATE, "SQLSTATE "));
  return Fail(OneLine(primary), std::move(detail));
}

// How many writes may be sent ahead before their answers are read: the
// server's answers wait in the socket's buffers meanwhile, and must never
// fill them while the client still writes.
constexpr int kSentAheadAtMost = 256;

}  // namespace

void PostgresStatement::Clearer::operator()(pg_result* result) const { PQclear(result); }

PostgresStatement::PostgresStatement(PostgresDb* db, std::string sql, int parameters,
                                     StatementResult gives)
    : db_(db),
      sql_(std::move(sql)),
      writesOnly_(gives == StatementResult::kNoRows),
      values_(static_cast<std::size_t>(parameters)),
      binary_(static_cast<std::size_t>(parameters), 0) {}

void PostgresStatement::Set(int i, std::string value, bool binary) {
  if (i < 1 || i > static_cast<int>(values_.size())) {
    if (!bindFailure_) bindFailure_ = Fail("parameter " + std::to_string(i) + " out of range");
    return;
  }
  values_[static_cast<std::size_t>(i - 1)] = std::move(value);
  binary_[static_cast<std::size_t>(i - 1)] = binary ? 1 : 0;
}

PostgresStatement& PostgresStatement::Bind(int i, std::int64_t value) {
  Set(i, std::to_string(value), false);
  return *this;
}

PostgresStatement& PostgresStatement::BindText(int i, std::string_view value) {
  Set(i, std::string(value), false);
  return *this;
}

PostgresStatement& PostgresStatement::BindBlob(int i, std::string_view value) {
  Set(i, std::string(value), true);
  return *this;
}

Result<bool> PostgresStatement::Step() {
  if (bindFailure_) return *bindFailure_;
  if (!result_ && writesOnly_ && db_->InTransaction()) {
    if (Status sent = db_->SendAhead(*this); !sent) return sent.failure();
    return false;
  }
  if (!result_) {
    // A statement of its own (outside a transaction) is sent again once
    // the server is back; one inside a transaction is lost with it, and
    // the transaction's owner writes it again.
    const bool alone = PQtransactionStatus(db_->connection_.get()) == PQTRANS_IDLE;
    Status executed = Execute();
    if (!executed && alone && db_->Reconnected()) executed = Execute();
    if (!executed) return executed.failure();
    row_ = -1;
  }
  ++row_;
  return row_ < PQntuples(result_.get());
}

bool PostgresStatement::Send(pg_conn* connection) const {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& value : values_) {
    values.push_back(value.data());
    lengths.push_back(static_cast<int>(value.size()));
  }
  if (!preparedName_.empty() && preparedOn_ == db_->connectionMade_) {
    return PQsendQueryPrepared(connection, preparedName_.c_str(), static_cast<int>(values.size()),
                               values.data(), lengths.data(), binary_.data(), 0) == 1;
  }
  return PQsendQueryParams(connection, sql_.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), lengths.data(), binary_.data(), 0) == 1;
}

Status PostgresStatement::Execute() {
  if (Status answered = db_->ReadAnswers(); !answered) return answered;
  pg_conn* connection = db_->connection_.get();
  // The last result is the statement's; libpq gives one for a statement
  // sent this way, then none.
  if (!Send(connection)) return MessageFailure(PQerrorMessage(connection));
  result_.reset();
  while (pg_result* next = PQgetResult(connection)) result_.reset(next);
  const ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    Failure failure = ResultFailure(connection, result_.get(), sql_);
    result_.reset();
    return failure;
  }
  return {};
}

void PostgresStatement::Reset() {
  result_.reset();
  row_ = -1;
  for (std::string& value : values_) value.clear();
  bindFailure_.reset();
}

std::int64_t PostgresStatement::Int(int column) const {
  return std::strtoll(PQgetvalue(result_.get(), row_, column), nullptr, 10);
}

std::string PostgresStatement::Bytes(int column) const {
  if (PQgetisnull(result_.get(), row_, column)) return std::string();
  const char* value = PQgetvalue(result_.get(), row_, column);
  if (PQftype(result_.get(), column) != kByteaType) {
    return std::string(value, static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
  }
  std::size_t size = 0;
  unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
  std::string out(reinterpret_cast<const char*>(bytes), size);
  PQfreemem(bytes);
  return out;
}

bool PostgresStatement::IsNull(int column) const {
  return PQgetisnull(result_.get(), row_, column) != 0;
}

void PostgresDb::Finisher::operator()(pg_conn* connection) const { PQfinish(connection); }

Result<std::unique_ptr<PostgresDb>> PostgresDb::Connect(const std::string& uri,
                                                        std::chrono::seconds timeout) {
  // The URI is expanded in place of dbname; what it sets overrides the
  // defaults before it.
  const std::string seconds = std::to_string(timeout.count());
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {seconds.c_str(), "ruziduz", uri.c_str(), nullptr};
  pg_conn* raw = PQconnectdbParams(keys, values, 1);
  std::unique_ptr<PostgresDb> db(new PostgresDb(raw));
  if (!raw) return Fail("out of memory");
  if (PQstatus(raw) != CONNECTION_OK) return ConnectFailure(raw);
  if (Status set = db->SetUp(); !set) return set.failure();
  db->unverified_ = UnverifiedServer(raw);
  return db;
}

Status PostgresDb::SetUp() {
  // Text goes both ways as UTF-8, as the store's text is; bytes go as bytea.
  if (PQsetClientEncoding(connection_.get(), "UTF8") != 0) {
    return MessageFailure(PQerrorMessage(connection_.get()));
  }
  // Notices stay off standard error; the planner's JIT stays off, as it
  // spends more compiling than our short queries over one run's rows take
  // to answer.
  return Exec("SET client_min_messages = warning; SET jit = off");
}

Status PostgresDb::Exec(const std::string& sql) {
  // A write sent ahead that failed fails the COMMIT after it: the server
  // would answer that COMMIT with a rollback, which is no failure to libpq.
  const Status answered = ReadAnswers();
  if (!answered && sql != "ROLLBACK") return answered;
  std::unique_ptr<pg_result, PostgresStatement::Clearer> result(
      PQexec(connection_.get(), sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    return ResultFailure(connection_.get(), result.get(), sql);
  }
  return answered;
}

Status PostgresDb::SendAhead(PostgresStatement& statement) {
  pg_conn* connection = connection_.get();
  if (sentAhead_ == 0 && PQenterPipelineMode(connection) != 1) {
    return MessageFailure(PQerrorMessage(connection));
  }
  ++sentAhead_;
  if (statement.preparedOn_ != connectionMade_) {
    statement.preparedName_ = "ruziduz_" + std::to_string(++prepared_);
    statement.preparedOn_ = connectionMade_;
    if (PQsendPrepare(connection, statement.preparedName_.c_str(), statement.sql_.c_str(),
                      static_cast<int>(statement.values_.size()), nullptr) != 1) {
      Failure failure = MessageFailure(PQerrorMessage(connection));
      (void)ReadAnswers();
      return failure;
    }
  }
  if (!statement.Send(connection)) {
    Failure failure = MessageFailure(PQerrorMessage(connection));
    (void)ReadAnswers();
    return failure;
  }
  return sentAhead_ < kSentAheadAtMost ? Status() : ReadAnswers();
}

Status PostgresDb::ReadAnswers() {
  if (sentAhead_ == 0) return {};
  sentAhead_ = 0;
  pg_conn* connection = connection_.get();
  std::optional<Failure> failure;
  if (PQpipelineSync(connection) != 1) failure = MessageFailure(PQerrorMessage(connection));
  // Each write's result, a null after each, then the sync's; after a
  // failure the rest come back aborted.
  while (!failure || PQstatus(connection) != CONNECTION_BAD) {
    std::unique_ptr<pg_result, PostgresStatement::Clearer> result(PQgetResult(connection));
    if (!result) {
      if (PQstatus(connection) == CONNECTION_BAD) {
        if (!failure) failure = MessageFailure(PQerrorMessage(connection));
        break;
      }
      continue;
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_PIPELINE_SYNC) break;
    if (status == PGRES_FATAL_ERROR && !failure) failure = ResultFailure(connection, result.get());
  }
  PQexitPipelineMode(connection);
  if (!failure) return {};
  // A failed preparation may be among them: every statement prepares again.
  ++connectionMade_;
  return *failure;
}

Result<std::unique_ptr<StoreStatement>> PostgresDb::Prepare(std::string_view sql,
                                                            StatementResult gives) {
  int parameters = 0;
  std::string converted = PostgresParameters(sql, &parameters);
  return std::unique_ptr<StoreStatement>(
      new PostgresStatement(this, std::move(converted), parameters, gives));
}

Status PostgresDb::BeginWrite() { return Exec("BEGIN"); }

bool PostgresDb::InTransaction() const {
  // Writes are sent ahead only inside a transaction; while they are, libpq
  // reports a command in progress.
  if (sentAhead_ > 0) return true;
  const PGTransactionStatusType status = PQtransactionStatus(connection_.get());
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresDb::Reconnected() {
  if (PQstatus(connection_.get()) != CONNECTION_BAD) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto goOn = [this, start] {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return waited < kReconnectBound && (!watch_ || watch_(waited, kReconnectBound));
  };
  while (goOn()) {
    if (Reset(goOn)) {
      ++connectionMade_;
      return SetUp().ok();
    }
    std::this_thread::sleep_for(kWatchEvery);
  }
  return false;
}

bool PostgresDb::Reset(const std::function<bool()>& goOn) {
  // Made without blocking, so that a server that never answers (a network
  // lost on the way) is waited for no longer than goOn allows.
  pg_conn* connection = connection_.get();
  if (PQresetStart(connection) == 0) return false;
  // Before the first poll, libpq waits for the socket to take a write.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED || !goOn()) return false;
    const SocketWait waited =
        WaitForSocket(PQsocket(connection), state != PGRES_POLLING_READING, kWatchEvery);
    if (waited == SocketWait::kFailed) return false;
    if (waited == SocketWait::kReady) state = PQresetPoll(connection);
  }
  return true;
}
