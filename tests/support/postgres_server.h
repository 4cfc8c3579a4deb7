// A real PostgreSQL 15 server for the tests (Debian's postgresql-15):
// initdb in a temporary folder, run as the unprivileged postgres user when
// the tests run as root, listening on a free loopback port only, with a
// superuser password so that logins are checked as on a team's server.
// Stopped, and its folder removed, when the object goes.
//
// Given a certificate and its key, it runs with ssl=on and takes logins
// over TLS alone (hostssl lines only), as a team's server is set up.
//
// Where it cannot start (no server installed, no unprivileged user), the
// object says why, and the test skips with that reason.
#ifndef RUZIDUZ_TESTS_SUPPORT_POSTGRES_SERVER_H_
#define RUZIDUZ_TESTS_SUPPORT_POSTGRES_SERVER_H_

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The server's certificate and private key, PEM files anywhere: the server
// is given copies of its own.
struct PostgresTls {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class PostgresServer {
 public:
  static constexpr char kUser[] = "ruziduz_admin";
  static constexpr char kPassword[] = "s3cret-pw";

  explicit PostgresServer(const std::optional<PostgresTls>& tls = std::nullopt);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Empty once the server runs; else why it could not start.
  const std::string& unavailable() const { return unavailable_; }
  int port() const { return port_; }

  // Makes a new, empty database; false when that fails.
  bool CreateDatabase(const std::string& name);
  // Runs SQL in database as the superuser; gives the first error, or "".
  std::string Sql(const std::string& database, const std::string& sql);
  // The first column of each row sql gives, as text; empty on an error.
  std::vector<std::string> Column(const std::string& database, const std::string& sql);
  // postgresql://USER@127.0.0.1:PORT/database, the password in it when
  // withPassword (else PGPASSWORD or a .pgpass must give it).
  std::string Uri(const std::string& database, bool withPassword = true,
                  const std::string& user = kUser, const std::string& password = kPassword) const;

  // Stops the server (fast shutdown) and starts it again on the same port
  // and data; false when it does not come back within 30 s.
  bool Stop();
  bool Start();

 private:
  std::string Run(const std::string& program, const std::vector<std::string>& args);
  // Gives the server its copies of tls's files and logins over TLS alone;
  // "" or why not.
  std::string SetUpTls(const PostgresTls& tls);

  std::filesystem::path folder_;
  std::string unavailable_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool tls_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// The one server of a test program, started at its first use and stopped
// when the program ends; and a new, empty database on it, named for this
// program alone (a failure to make one fails the test).
PostgresServer& TestPostgresServer();
std::string NewTestDatabase();

// Skips the test it stands in, saying why, when the server could not start.
#define SKIP_WITHOUT_POSTGRES()                           \
  do {                                                    \
    if (!TestPostgresServer().unavailable().empty()) {    \
      GTEST_SKIP() << TestPostgresServer().unavailable(); \
    }                                                     \
  } while (false)

#endif  // RUZIDUZ_TESTS_SUPPORT_POSTGRES_SERVER_H_
