/*
 * Brings up a throwaway PostgreSQL 15 cluster for tests. The constructor checks for the binaries,
 * picks the user to run as (postgres when running as root), makes a temporary folder owned by that
 * user, writes the password file, runs initdb, optionally sets up TLS, then picks a port and
 * starts the server. The first step that fails leaves its reason in unavailable_ and skips the
 * rest. Every child process goes through Spawn, which drops privileges and appends its output to
 * folder/log, and Sql and Column each open a fresh password login as kUser.
 */
#include "tests/support/postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <vector>
#include "tests/web/unused_port.h"

namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";

// Runs program with args as uid/gid (when root), output to log; the pid.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, uid_t uid, gid_t gid,
            const std::filesystem::path& log) {
  // In the child (pid 0), groups are dropped before gid and gid before uid, since once uid is no
  // longer root the gid can no longer be changed. Exit 126 means the drop failed and 127 means
  // execv failed; Run reports either as a non-zero exit. A fork failure returns -1 to the caller.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (getuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
  }
  // Append mode lets initdb's output and every server start share one log; if the log cannot be
  // opened, the child keeps the parent's stdout and stderr.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

PostgresServer::PostgresServer(const std::optional<PostgresTls>& tls) {
  if (!std::filesystem::exists(kBin / "postgres")) {
    unavailable_ = "no PostgreSQL 15 server (Debian: postgresql)";
    return;
  }
  uid_ = getuid();
  gid_ = getgid();
  // As root, the cluster is made and run as the postgres user, whose ids every later Spawn uses.
  if (uid_ == 0) {
    const passwd* user = getpwnam("postgres");
    if (!user) {
      unavailable_ = "running as root without a postgres user to run the server as";
      return;
    }
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
  }
  char name[] = "/tmp/ruziduz-pg-XXXXXX";
  if (!mkdtemp(name)) {
    unavailable_ = "cannot make a temporary folder";
    return;
  }
  folder_ = name;
  if (chown(name, uid_, gid_) != 0) {
    unavailable_ = "cannot give the temporary folder to the server's user";
    return;
  }
  { std::ofstream(folder_ / "pw") << kPassword << "\n"; }
  if (chown((folder_ / "pw").c_str(), uid_, gid_) != 0) {
    unavailable_ = "cannot give the password file to the server's user";
    return;
  }
  const std::string failed =
      Run((kBin / "initdb").string(),
          {"-D", (folder_ / "data").string(), "-U", kUser, "--pwfile", (folder_ / "pw").string(),
           "--auth=scram-sha-256", "--encoding=UTF8", "--locale=C", "--no-sync"});
  if (!failed.empty()) {
    unavailable_ = "initdb failed: " + failed;
    return;
  }
  // TLS comes after initdb because pg_hba.conf lives in the data folder that initdb creates.
  if (tls) {
    if (const std::string refused = SetUpTls(*tls); !refused.empty()) {
      unavailable_ = refused;
      return;
    }
  }
  // Free again at once: the server binds it itself.
  port_ = UnusedPort().port();
  if (!Start()) unavailable_ = "the server did not start; see " + (folder_ / "log").string();
}

// A folder whose setup failed is kept so that its log can still be read.
PostgresServer::~PostgresServer() {
  Stop();
  if (!folder_.empty() && unavailable_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string PostgresServer::Run(const std::string& program, const std::vector<std::string>& args) {
  const pid_t pid = Spawn(program, args, uid_, gid_, folder_ / "log");
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return "could not run " + program;
  // The raw wait status is printed, so on Linux an exit code of 1 shows as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return program + " ended with " + std::to_string(status) + "; see " +
           (folder_ / "log").string();
  }
  return "";
}

std::string PostgresServer::SetUpTls(const PostgresTls& tls) {
  std::error_code error;
  for (const auto& [from, to] :
       {std::pair{tls.certificate, "server.crt"}, {tls.key, "server.key"}}) {
    std::filesystem::copy_file(from, folder_ / to, error);
    // The server refuses a key others may read.
    if (error || chown((folder_ / to).c_str(), uid_, gid_) != 0 ||
        chmod((folder_ / to).c_str(), 0600) != 0) {
      return "cannot give the server its copy of " + from.string();
    }
  }
  // Truncating replaces initdb's own pg_hba.conf, so only socket logins and TLS logins from
  // loopback remain; plain TCP logins are refused.
  std::ofstream hba(folder_ / "data" / "pg_hba.conf", std::ios::trunc);
  hba << "local all all scram-sha-256\n"
         "hostssl all all 127.0.0.1/32 scram-sha-256\n";
  // From here on, every Start adds the ssl settings.
  tls_ = true;
  return hba.flush() ? "" : "cannot write pg_hba.conf";
}

bool PostgresServer::Start() {
  // -k puts the Unix socket in the test folder; fsync=off trades durability for speed on a
  // disposable cluster.
  std::vector<std::string> args = {
      "-D", (folder_ / "data").string(),  "-p", std::to_string(port_), "-k", folder_.string(),
      "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off",           "-c", "max_connections=50"};
  if (tls_) {
    args.insert(args.end(),
                {"-c", "ssl=on", "-c", "ssl_cert_file=" + (folder_ / "server.crt").string(), "-c",
                 "ssl_key_file=" + (folder_ / "server.key").string()});
  }
  pid_ = Spawn((kBin / "postgres").string(), args, uid_, gid_, folder_ / "log");
  const std::string conninfo =
      "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=postgres connect_timeout=2";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // PQping needs no credentials, so this works before any login is possible. Polling every 50 ms
    // for 30 s gives about 600 tries.
    if (PQping(conninfo.c_str()) == PQPING_OK) return true;
    // A child that has already exited is reaped here, so a failed start is reported at once
    // instead of at the deadline.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool PostgresServer::Stop() {
  // Stop is a no-op when no server is running, so calling it twice, or from the destructor after
  // an explicit Stop, returns true.
  if (pid_ <= 0) return true;
  kill(pid_, SIGINT);  // fast shutdown: open sessions are ended
  int status = 0;
  const bool ended = waitpid(pid_, &status, 0) == pid_;
  pid_ = -1;
  return ended;
}

// Each call opens and closes its own connection; the message from a failed connection or a failed
// command is returned, and "" means success.
std::string PostgresServer::Sql(const std::string& database, const std::string& sql) {
  const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(port_) +
                               " dbname=" + database + " user=" + kUser + " password=" + kPassword;
  PGconn* connection = PQconnectdb(conninfo.c_str());
  std::string error;
  if (PQstatus(connection) != CONNECTION_OK) {
    error = PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(connection);
  return error;
}

// An error and an empty result both give an empty vector; only column 0 of each row is read.
std::vector<std::string> PostgresServer::Column(const std::string& database,
                                                const std::string& sql) {
  const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(port_) +
                               " dbname=" + database + " user=" + kUser + " password=" + kPassword;
  PGconn* connection = PQconnectdb(conninfo.c_str());
  std::vector<std::string> column;
  if (PQstatus(connection) == CONNECTION_OK) {
    PGresult* result = PQexec(connection, sql.c_str());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(result); ++row)
        column.push_back(PQgetvalue(result, row, 0));
    }
    PQclear(result);
  }
  PQfinish(connection);
  return column;
}

bool PostgresServer::CreateDatabase(const std::string& name) {
  // The name is pasted in unquoted, so it must be a plain identifier such as t1.
  return Sql("postgres", "CREATE DATABASE " + name).empty();
}

std::string PostgresServer::Uri(const std::string& database, bool withPassword,
                                const std::string& user, const std::string& password) const {
  return "postgresql://" + user + (withPassword ? ":" + password : "") +
         "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

PostgresServer& TestPostgresServer() {
  // As a function-local static, it is built at the first call and destroyed at program exit, which
  // stops the server and removes its folder.
  static PostgresServer server;
  return server;
}

std::string NewTestDatabase() {
  static int count = 0;
  // Names run t1, t2, and so on for each call and are unique only within this process.
  const std::string name = "t" + std::to_string(++count);
  EXPECT_TRUE(TestPostgresServer().CreateDatabase(name)) << name;
  return name;
}
