// ruziduz-cli with its store on a real PostgreSQL server the tests start:
// every query subcommand and form gives the bytes an SQLite file holding the
// same harvests gives, a resume goes on from either, and the faults a team
// meets (a server out of reach, a wrong password, a newer schema, a role
// that may only read) each end with exit 2 and never show a password; a
// server lost mid-run is waited for on the progress line.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "store/harvest_store.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/postgres_server.h"

namespace {

class PostgresCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SKIP_WITHOUT_POSTGRES();
  }
};

// Adds a run in which b.com and x.cn each lost their keywords but one and
// gained two, so that changes has something to say; then sets every time
// the store keeps to one the run's id gives, so that two stores written at
// different moments hold the same bytes.
void AddChangesAndFixTimes(const std::string& name) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(name, HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0));
  ASSERT_TRUE(store) << store.reason();
  const std::vector<Text> domains = {"b.com", "x.cn"};
  Result<std::int64_t> run = (*store)->BeginRun({kProgramCli, {}, domains, ""});
  ASSERT_TRUE(run) << run.reason();
  for (std::size_t i = 0; i < domains.size(); ++i) {
    PageResult page;
    page.request = {domains[i], 1, ""};
    page.keywords = {"\xD0\xC2\xB4\xCA", "k" + std::to_string(i)};  // 新词, k0 or k1
    page.furtherPages = 0;
    ASSERT_TRUE((*store)->RecordPage(*run, i, page, 200));
  }
  ASSERT_TRUE((*store)->EndRun(*run, RunEnd::kFinished));
  ASSERT_TRUE((*store)->db().Exec(
      "UPDATE runs SET started_ms = 1765600000000 + id * 3600000, "
      "ended_ms = 1765600000000 + id * 3600000 + 60000; "
      "UPDATE pages SET read_ms = 1765600000000 + run * 3600000 + position * 1000 + page"));
}

TEST_F(PostgresCommandTest, EveryAnswerHasTheBytesOfAnSqliteStore) {
  const std::string sqlite = (folder_ / "h.db").string();
  const std::string postgres = TestPostgresServer().Uri(NewTestDatabase());
  const std::vector<std::string> first = {"b.com", "error500.test", "x.cn", "a.com"};
  const std::vector<std::string> second = {"a.com", "b.com", "x.cn", "unclosed.test"};
  const std::string firstList = WriteFile("first.txt", Lines(first));
  const std::string secondList = WriteFile("second.txt", Lines(second));
  for (const std::string& db : {sqlite, postgres}) {
    SCOPED_TRACE(db);
    const CliResult harvested = Run({"--tsv", "-q", "--db", db, firstList});
    EXPECT_EQ(harvested.exitCode, 1) << harvested.err;
    EXPECT_EQ(harvested.out, ExpectedOutput(first, OutputFormat::kTsv, false));
    const CliResult resumed = Run({"--resume", "--tsv", "-q", "--db", db, firstList});
    EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
    EXPECT_EQ(resumed.out, harvested.out);
    const CliResult again = Run({"--unique", "-q", "--db", db, secondList});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    AddChangesAndFixTimes(db);
  }

  const std::vector<std::vector<std::string>> queries = {
      {"runs"},
      {"show", "1"},
      {"show", "2"},
      {"show", "3"},
      {"changes"},
      {"changes", "--from", "1", "--to", "3", "x.cn", "b.com"},
      {"gap", "b.com", "x.cn", "a.com"},
      {"report", "-o"},
      {"report", "--run", "1", "x.cn", "-o"},
  };
  for (const std::vector<std::string>& query : queries) {
    for (const char* format : {"", "--utf8", "--tsv"}) {
      std::string name = query[0] + (query.size() > 1 ? " " + query[1] : "") + " " + format;
      SCOPED_TRACE(name);
      if (query[0] == "report" && *format) continue;
      std::string bytes[2];
      for (int i = 0; i < 2; ++i) {
        std::vector<std::string> args = query;
        const std::string html = (folder_ / ("report" + std::to_string(i) + ".html")).string();
        if (args.back() == "-o") args.push_back(html);
        if (*format) args.push_back(format);
        args.push_back("--db");
        args.push_back(i == 0 ? sqlite : postgres);
        const CliResult result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        bytes[i] = query[0] == "report" ? ReadFile(html) : result.out;
      }
      EXPECT_FALSE(bytes[0].empty());
      EXPECT_EQ(bytes[1], bytes[0]);
    }
  }
}

TEST_F(PostgresCommandTest, FaultsEndWithExitTwoAndNeverShowAPassword) {
  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  ASSERT_EQ(Run({"-q", "--db", store, list}).exitCode, 0);
  ASSERT_EQ(TestPostgresServer().Sql(database,
                                     "CREATE ROLE looker LOGIN PASSWORD 'look-pw'; "
                                     "GRANT SELECT ON ALL TABLES IN SCHEMA public TO looker"),
            "");
  const std::string newer = NewTestDatabase();
  ASSERT_EQ(Run({"-q", "--db", TestPostgresServer().Uri(newer), list}).exitCode, 0);
  ASSERT_EQ(TestPostgresServer().Sql(newer, "UPDATE ruziduz_store SET schema_version = 9"), "");
  const std::size_t requests = service_->Requests().size();

  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* err;  // a part of standard error
  } cases[] = {
      {"unreachable",
       {"--db", "postgresql://team:far-pw@127.0.0.1:1/x", list},
       2,
       "ruziduz-cli: store postgresql://team@127.0.0.1:1/x: connection to server at \"127.0.0.1\""},
      {"unreachable, a query",
       {"runs", "--db", "postgresql://team:far-pw@127.0.0.1:1/x"},
       2,
       "127.0.0.1"},
      {"wrong password",
       {"--db", TestPostgresServer().Uri(database, true, PostgresServer::kUser, "bad-pw"), list},
       2,
       "password authentication failed"},
      {"a newer schema",
       {"runs", "--db", TestPostgresServer().Uri(newer)},
       2,
       "made by a newer ruziduz"},
      {"a newer schema, a harvest",
       {"--db", TestPostgresServer().Uri(newer), list},
       2,
       "made by a newer ruziduz"},
      {"a role that may only read harvests",
       {"--db", TestPostgresServer().Uri(database, true, "looker", "look-pw"), list},
       2,
       "may only read"},
      {"a role that may only read asks",
       {"runs", "--db", TestPostgresServer().Uri(database, true, "looker", "look-pw")},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    for (const char* secret : {"far-pw", "bad-pw", "look-pw", PostgresServer::kPassword}) {
      EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
      EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
    }
  }
  // Refused before anything was asked of the service, and left as it was.
  EXPECT_EQ(service_->Requests().size(), requests);
  EXPECT_EQ(
      TestPostgresServer().Sql(newer,
                               "SELECT 1 WHERE (SELECT schema_version FROM ruziduz_store) = 9 "
                               "AND (SELECT count(*) FROM runs) = 1"),
      "");
}

TEST_F(PostgresCommandTest, TheResumeLineHoldsNoPasswordAndLibpqFindsIt) {
  const std::string database = NewTestDatabase();
  const std::string list = WriteFile("list.txt", Lines({"b.com", "error500.test"}));
  const CliResult failed = Run({"-q", "--db=" + TestPostgresServer().Uri(database), list});
  EXPECT_EQ(failed.exitCode, 1);
  const std::string shown = TestPostgresServer().Uri(database, false);
  EXPECT_NE(failed.err.find("resume with: ruziduz-cli --resume -q --db=" + shown + " " + list),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.err.find(PostgresServer::kPassword), std::string::npos) << failed.err;
  // The line as shown works where libpq finds the password itself.
  CliCall resume = Call({"--resume", "-q", "--db=" + shown, list});
  resume.environment["PGPASSWORD"] = PostgresServer::kPassword;
  const CliResult resumed = RunCli(resume);
  EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
  EXPECT_EQ(resumed.out, failed.out);
}

// The server stopped mid-run, standard error a terminal: the progress line
// goes on being redrawn and says the run waits for its store. The server
// back, the run ends with the bytes of an undisturbed one; interrupted while
// it waits, it stops at once with its resume line, and the resume gives
// those bytes from what was committed.
TEST_F(PostgresCommandTest, AServerLostMidRunIsWaitedForOnTheProgressLine) {
  // Answers that take a while, so that the server goes away mid-run.
  SampleService::Options slowly;
  slowly.delayMs = 100;
  slowly.threads = 4;
  SampleService slow(slowly);
  std::vector<std::string> domains;
  for (int i = 0; i < 60; ++i) domains.push_back("d" + std::to_string(i) + ".com");
  const std::string list = WriteFile("list.txt", Lines(domains));
  const std::string expected = ExpectedOutput(domains, OutputFormat::kTsv, false);
  for (const bool interrupt : {false, true}) {
    SCOPED_TRACE(interrupt ? "interrupted while it waits" : "the server back");
    const std::string database = NewTestDatabase();
    const std::string store = TestPostgresServer().Uri(database);
    CliCall call = Call({"--tsv", "-j", "2", "--db", store, list});
    call.environment["http_proxy"] = slow.proxyUrl();
    call.errorToTerminal = true;
    CliProcess run(call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string pagesSql = "SELECT position || '/' || page FROM pages";
    while (TestPostgresServer().Column(database, pagesSql).empty() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<std::string> committed = TestPostgresServer().Column(database, pagesSql);
    ASSERT_FALSE(committed.empty());
    ASSERT_TRUE(TestPostgresServer().Stop());
    std::size_t first = 0;
    EXPECT_TRUE(run.AwaitError("  store lost: waiting 0 s of 60", 0, &first));
    // Still redrawn a second later.
    EXPECT_TRUE(run.AwaitError("  store lost: waiting 1 s of 60", first));
    if (interrupt) run.Signal(SIGINT);
    ASSERT_TRUE(TestPostgresServer().Start());
    const CliResult ended = run.Wait();
    EXPECT_EQ(ended.err.find(PostgresServer::kPassword), std::string::npos) << ended.err;
    if (!interrupt) {
      EXPECT_EQ(ended.exitCode, 0) << ended.err;
      EXPECT_EQ(ended.out, expected);
      // The last line no longer waits.
      const std::size_t last = ended.err.rfind('\r');
      EXPECT_EQ(ended.err.find("store lost", last), std::string::npos) << ended.err.substr(last);
      EXPECT_EQ(Run({"show", "1", "--tsv", "--db", store}).out, expected);
      continue;
    }
    EXPECT_EQ(ended.exitCode, 130) << ended.err;
    EXPECT_NE(ended.err.find("resume with: ruziduz-cli --resume --tsv -j 2 --db " +
                             TestPostgresServer().Uri(database, false)),
              std::string::npos)
        << ended.err;
    // Nothing committed before the server went was lost.
    const std::vector<std::string> kept = TestPostgresServer().Column(database, pagesSql);
    for (const std::string& page : committed) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), page), kept.end()) << page;
    }
    CliCall resume = Call({"--resume", "--tsv", "-q", "--db", store, list});
    resume.environment["http_proxy"] = slow.proxyUrl();
    const CliResult resumed = RunCli(resume);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(resumed.out, expected);
  }
}

// Every entry under folder, as a path relative to it.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return entries;
}

// A store's name is taken for what it looks like: PostgreSQL's URIs in any
// case and libpq's key=value pairs reach the server, any other database
// address is refused. None becomes a file or folder, no output holds the
// password, and a password on the command line is warned of once.
TEST_F(PostgresCommandTest, StoreNamesAreTakenForWhatTheyLookLike) {
  const std::string database = NewTestDatabase();
  const std::string port = std::to_string(TestPostgresServer().port());
  const std::string user = PostgresServer::kUser;
  const std::string password = PostgresServer::kPassword;
  const std::string where = user + ":" + password + "@127.0.0.1:" + port + "/" + database;
  const std::string pairs = "host=127.0.0.1 port=" + port + " user=" + user + " dbname=" + database;
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  // The folder the command starts in, where a name taken for a path would go.
  const std::filesystem::path started = folder_ / "started-here";
  std::filesystem::create_directory(started);
  const std::set<std::string> before = Entries(folder_);
  const std::set<std::string> dataBefore = Entries(dataFolder_);
  const std::string warning = "ruziduz-cli: warning: the store's password is on the command line";

  const struct {
    const char* name;
    std::string store;
    int exitCode;
    std::string err;  // a part of standard error
    bool warned;
  } cases[] = {
      {"an upper-case scheme", "POSTGRESQL://" + where, 0, "", true},
      {"postgres://", "postgres://" + where, 0, "", true},
      {"key=value pairs", pairs + " password=" + password, 0, "", true},
      {"key=value pairs, quoted", "password = '" + password + "' " + pairs, 0, "", true},
      {"no password: PGPASSWORD gives it",
       "postgresql://" + user + "@127.0.0.1:" + port + "/" + database, 0, "", false},
      {"a typo in the scheme", "postgresq://" + where, 2,
       "store postgresq://" + user + "@127.0.0.1:" + port + "/" + database +
           ": not a store address this program knows",
       false},
      {"mysql://", "mysql://" + where, 2, "not a store address", false},
      {"another scheme", "https://" + where, 2, "not a store address", false},
      {"a keyword libpq does not know", pairs + " passwd=" + password, 2,
       "invalid connection option \"passwd\"", false},
      {"pairs that do not parse", pairs + " password='" + password, 2, "KEYWORD=VALUE", false},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "--db", c.store, list}, {"runs", "--db", c.store}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + args[0]);
      CliCall call = Call(args);
      call.workingFolder = started.string();
      call.environment["PGPASSWORD"] = password;
      const CliResult result = RunCli(call);
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find(password), std::string::npos) << result.err;
      EXPECT_EQ(result.out.find(password), std::string::npos) << result.out;
      const std::size_t first = result.err.find(warning);
      EXPECT_EQ(first != std::string::npos, c.warned) << result.err;
      if (first != std::string::npos) {
        EXPECT_EQ(result.err.find(warning, first + 1), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("PGPASSWORD or the password file (~/.pgpass)"), std::string::npos)
            << result.err;
      }
      EXPECT_EQ(Entries(folder_), before);
      EXPECT_EQ(Entries(dataFolder_), dataBefore);
    }
  }
}

// A server's error is one line, its primary message; -v adds the rest the
// server said (where in the statement, its code) on a second line.
TEST_F(PostgresCommandTest, AServerErrorIsOneLineAndVerboseAddsItsDetail) {
  const std::string database = NewTestDatabase();
  // A role that may log in but not make a table in schema public.
  ASSERT_EQ(TestPostgresServer().Sql(database,
                                     "CREATE ROLE maker LOGIN PASSWORD 'make-pw'; "
                                     "REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
            "");
  const std::string store = TestPostgresServer().Uri(database, false, "maker");
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  const std::string line =
      "ruziduz-cli: store " + store + ": permission denied for schema public\n";
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "-v" : "without -v");
    CliCall call = Call({"-q", "--db", store, list});
    if (verbose) call.args.insert(call.args.begin(), "-v");
    call.environment["PGPASSWORD"] = "make-pw";
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    if (!verbose) {
      EXPECT_EQ(result.err, line);
      continue;
    }
    ASSERT_EQ(result.err.rfind(line, 0), 0u) << result.err;
    const std::string detail = result.err.substr(line.size());
    EXPECT_EQ(std::count(detail.begin(), detail.end(), '\n'), 1) << detail;
    EXPECT_EQ(detail.rfind("  line ", 0), 0u) << detail;
    EXPECT_NE(detail.find("CREATE TABLE"), std::string::npos) << detail;
    EXPECT_NE(detail.find("SQLSTATE 42501"), std::string::npos) << detail;
  }
}

}  // namespace
