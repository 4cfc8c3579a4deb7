// ruziduz-cli with its store on a PostgreSQL server that takes logins over
// TLS alone, its certificate signed by a test authority that openssl's
// command makes here: verify-full with that authority (in the name, in
// PGSSLROOTCERT, in the settings' store) works in silence; a stranger's
// authority, a name the certificate does not hold, a missing authority file
// and a server with no TLS are each refused with exit 2 and one sentence
// that names the check; a connection that verifies nothing warns in one
// line.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "harvest/store_name.h"
#include "store/harvest_store.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/postgres_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

const char kOpenssl[] = "/usr/bin/openssl";

// Runs openssl with args in folder; "" or what it said.
std::string Openssl(const std::filesystem::path& folder, std::vector<std::string> args) {
  CliCall call;
  call.program = kOpenssl;
  call.args = std::move(args);
  call.workingFolder = folder.string();
  const CliResult result = RunCli(call);
  return result.exitCode == 0 ? "" : "openssl " + call.args[0] + ": " + result.err;
}

// In folder: ca.crt, the team's authority; server.crt and server.key, which
// it signed for 127.0.0.1 and localhost; stranger.crt, an authority that
// signed nothing the server holds. "" or why they could not be made.
std::string MakeCertificates(const std::filesystem::path& folder) {
  const std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes"};
  const auto with = [&key](std::vector<std::string> args) {
    args.insert(args.begin() + 1, key.begin(), key.end());
    return args;
  };
  std::ofstream(folder / "names.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  for (const std::vector<std::string>& args : {
           with({"req", "-x509", "-subj", "/CN=Team CA", "-days", "2", "-keyout", "ca.key", "-out",
                 "ca.crt"}),
           with({"req", "-x509", "-subj", "/CN=Stranger CA", "-days", "2", "-keyout",
                 "stranger.key", "-out", "stranger.crt"}),
           with({"req", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.csr"}),
           std::vector<std::string>{"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey",
                                    "ca.key", "-CAcreateserial", "-days", "2", "-extfile",
                                    "names.ext", "-out", "server.crt"},
       }) {
    if (std::string failed = Openssl(folder, args); !failed.empty()) return failed;
  }
  return "";
}

class PostgresTlsTest : public CommandTest {
 protected:
  static void SetUpTestSuite() {
    CommandTest::SetUpTestSuite();
    if (!std::filesystem::exists(kOpenssl)) {
      unavailable_ = "no openssl command (Debian: openssl)";
      return;
    }
    certificates_ = MakeTempFolder("ruziduz-tls");
    unavailable_ = MakeCertificates(certificates_);
    if (!unavailable_.empty()) return;
    server_ =
        new PostgresServer(PostgresTls{certificates_ / "server.crt", certificates_ / "server.key"});
    unavailable_ = server_->unavailable();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    std::error_code ignored;
    if (!certificates_.empty()) std::filesystem::remove_all(certificates_, ignored);
    CommandTest::TearDownTestSuite();
  }
  void SetUp() override {
    CommandTest::SetUp();
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
    SKIP_WITHOUT_POSTGRES();
  }

  static std::string Certificate(const char* name) { return (certificates_ / name).string(); }

  static inline std::filesystem::path certificates_;
  static inline std::string unavailable_;
  static inline PostgresServer* server_ = nullptr;
};

// A store with one run in it, so that a query has something to list.
void MakeStore(const std::string& name) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(name, HarvestStore::Access::kReadWrite);
  ASSERT_TRUE(store) << store.reason();
  ASSERT_TRUE((*store)->BeginRun({kProgramCli, {}, {"b.com"}, ""}));
}

TEST_F(PostgresTlsTest, VerifiedServersWorkAndTheOthersAreRefusedOrWarnedOf) {
  const std::string database = "tls";
  ASSERT_TRUE(server_->CreateDatabase(database));
  // Both servers take the same password, which the names leave out.
  const ScopedEnv password("PGPASSWORD", PostgresServer::kPassword);
  const std::string tls = server_->Uri(database, false);
  const std::string plain = TestPostgresServer().Uri(NewTestDatabase(), false);
  const std::string ca = Certificate("ca.crt");
  const std::string verified = tls + "?sslmode=verify-full&sslrootcert=" + ca;
  ASSERT_NO_FATAL_FAILURE(MakeStore(verified));
  ASSERT_NO_FATAL_FAILURE(MakeStore(plain));
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  const std::string stranger =
      tls + "?sslmode=verify-full&sslrootcert=" + Certificate("stranger.crt");
  // The same server by a name its certificate does not hold, reached at
  // its address without looking the name up.
  const std::string misnamed = "postgresql://" + std::string(PostgresServer::kUser) +
                               "@elsewhere.example:" + std::to_string(server_->port()) + "/" +
                               database +
                               "?hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=" + ca;
  const std::string missing = tls + "?sslmode=verify-full&sslrootcert=" + Certificate("none.crt");
  const std::string noTls = plain + "?sslmode=verify-full&sslrootcert=" + ca;
  const std::string require = tls + "?sslmode=require";
  const auto said = [](const std::string& store, const std::string& what) {
    return "ruziduz-cli: " + what + "store " + ShownStoreName(store) + ": ";
  };
  const std::string unknownAuthority =
      said(stranger, "") +
      "the server's certificate is not signed by the certificate authority in " +
      Certificate("stranger.crt") + " (or is out of date)";

  const struct {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> environment;
    const char* settings;  // the store the settings file names; nullptr for none
    int exitCode;
    std::string err;  // how standard error begins, one line; "" for nothing said
  } cases[] = {
      {"verified with the authority in the name", {"runs", "--db", verified}, {}, nullptr, 0, ""},
      {"verified with PGSSLROOTCERT",
       {"runs", "--db", tls + "?sslmode=verify-full"},
       {{"PGSSLROOTCERT", ca}},
       nullptr,
       0,
       ""},
      {"verified, the settings' store", {"runs"}, {}, verified.c_str(), 0, ""},
      {"verified, a harvest", {"-q", "--db", verified, list}, {}, nullptr, 0, ""},
      {"a stranger's authority", {"runs", "--db", stranger}, {}, nullptr, 2, unknownAuthority},
      {"a stranger's authority, a harvest",
       {"-q", "--db", stranger, list},
       {},
       nullptr,
       2,
       unknownAuthority},
      {"a name the certificate does not hold",
       {"runs", "--db", misnamed},
       {},
       nullptr,
       2,
       said(misnamed, "") +
           "the server name elsewhere.example does not match the names its certificate holds"},
      {"no authority file",
       {"runs", "--db", missing},
       {},
       nullptr,
       2,
       said(missing, "") +
           "no certificate authority to verify the server with: " + Certificate("none.crt") +
           " does not exist (name the team's with sslrootcert= or PGSSLROOTCERT)"},
      {"a server without TLS",
       {"runs", "--db", noTls},
       {},
       nullptr,
       2,
       said(noTls, "") + "the server offers no TLS, which sslmode=verify-full requires"},
      {"sslmode=require",
       {"runs", "--db", require},
       {},
       nullptr,
       0,
       said(require, "warning: ") + "the server is not verified"},
      {"sslmode=require, a harvest",
       {"-q", "--db", require, list},
       {},
       nullptr,
       0,
       said(require, "warning: ") + "the server is not verified"},
      {"libpq's default mode, prefer, meets TLS",
       {"runs", "--db", tls},
       {},
       nullptr,
       0,
       said(tls, "warning: ") + "the server is not verified"},
      {"a server without TLS, libpq's default mode", {"runs", "--db", plain}, {}, nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_ / "ruziduz");
    if (c.settings) WriteFile("ruziduz/ruziduz.conf", "[store]\npath = " + std::string(c.settings));
    CliCall call = Call(c.args);
    call.environment.insert(c.environment.begin(), c.environment.end());
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // One line, libpq's words left for -v.
    const std::string first = result.err.substr(0, result.err.find('\n'));
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(first.rfind(c.err, 0), 0u) << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
  }
}

TEST_F(PostgresTlsTest, VerboseAddsLibpqsWordsToTheRefusal) {
  const std::string store =
      server_->Uri("postgres") + "?sslmode=verify-full&sslrootcert=" + Certificate("stranger.crt");
  const CliResult result = Run({"runs", "-v", "--db", store});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("not signed by the certificate authority"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\n  connection to server at \"127.0.0.1\""), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("certificate verify failed"), std::string::npos) << result.err;
}

}  // namespace
