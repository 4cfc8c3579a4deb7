// One harvest shared by several programs through a real PostgreSQL server
// the tests start, against the sample service with every request logged:
// three programs give the bytes of one alone and ask for each page once;
// one of them killed with SIGKILL leaves its claims to the others once their
// lease runs out, and only those domains are asked for twice; a server
// restarted mid-run loses nothing.
#include <signal.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "tests/cli/command_fixture.h"
#include "tests/support/postgres_server.h"

namespace {

class SharedRunTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (!TestPostgresServer().unavailable().empty()) {
      GTEST_SKIP() << TestPostgresServer().unavailable();
    }
    // A service of the test's own whose answers take a while, so that the
    // run lasts long enough to be shared, killed into and restarted under.
    SampleService::Options slow;
    slow.log = true;
    slow.delayMs = 40;
    slow.threads = 8;
    slow_ = std::make_unique<SampleService>(slow);
    for (int i = 0; i < 45; ++i) domains_.push_back("d" + std::to_string(i) + ".com");
    list_ = WriteFile("list.txt", Lines(domains_));
  }

  CliCall SlowCall(std::vector<std::string> args) const {
    CliCall call = Call(std::move(args));
    call.environment["http_proxy"] = slow_->proxyUrl();
    return call;
  }

  // Waits (polling) until the shared run 1 of database is offered, or 30 s.
  void AwaitOffered(const std::string& database) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TestPostgresServer().Column(database, "SELECT count(*) FROM run_claims WHERE run = 1") !=
               std::vector<std::string>{std::to_string(domains_.size())} &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Waits (polling) until the service has logged n requests, or 60 s.
  void AwaitRequests(std::size_t n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (slow_->Requests().size() < n && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The requests for each target.
  std::map<std::string, int> Targets() const {
    std::map<std::string, int> counts;
    for (const LoggedRequest& request : slow_->Requests()) ++counts[request.target];
    return counts;
  }

  std::unique_ptr<SampleService> slow_;
  std::vector<std::string> domains_;
  std::string list_;
};

TEST_F(SharedRunTest, ThreeProgramsGiveTheBytesOfOneAndAskEachPageOnce) {
  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  CliProcess starter(SlowCall({"--share", "--tsv", "-q", "-j", "2", "--db", store, list_}));
  AwaitOffered(database);
  CliProcess second(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  CliProcess third(SlowCall({"join", "1", "-j", "3", "--db", store}));
  const CliResult started = starter.Wait();
  const CliResult joined[] = {second.Wait(), third.Wait()};
  EXPECT_EQ(started.exitCode, 0) << started.err;
  EXPECT_EQ(started.out, ExpectedOutput(domains_, OutputFormat::kTsv, false));
  EXPECT_NE(started.err.find("join with: ruziduz-cli join 1 --db " +
                             TestPostgresServer().Uri(database, false)),
            std::string::npos)
      << started.err;
  EXPECT_EQ(started.err.find(PostgresServer::kPassword), std::string::npos) << started.err;
  for (const CliResult& result : joined) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
  }
  for (const auto& [target, count] : Targets()) EXPECT_EQ(count, 1) << target;
  // Shared indeed: more than one program held claims.
  EXPECT_GE(TestPostgresServer()
                .Column(database, "SELECT DISTINCT holder FROM run_claims WHERE run = 1")
                .size(),
            2u);
  // show gives the same bytes.
  const CliResult shown = Run({"show", "1", "--tsv", "--db", store});
  EXPECT_EQ(shown.out, started.out);
}

TEST_F(SharedRunTest, AProgramKilledMidRunLeavesItsClaimsToTheOthers) {
  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  CliProcess starter(SlowCall({"--share", "--utf8", "-q", "-j", "2", "--db", store, list_}));
  AwaitOffered(database);
  CliProcess victim(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  CliProcess other(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  AwaitRequests(40);
  victim.Signal(SIGKILL);
  EXPECT_EQ(victim.Wait().exitCode, 128 + SIGKILL);
  const CliResult started = starter.Wait();
  const CliResult joined = other.Wait();
  EXPECT_EQ(started.exitCode, 0) << started.err;
  EXPECT_EQ(joined.exitCode, 0) << joined.err;
  EXPECT_EQ(started.out, ExpectedOutput(domains_, OutputFormat::kUtf8, false));
  // Asked twice: only domains claimed again once a lease ran out.
  std::set<std::string> claimedAgain;
  for (const std::string& position : TestPostgresServer().Column(
           database, "SELECT position FROM run_claims WHERE run = 1 AND claims > 1")) {
    claimedAgain.insert(domains_[std::stoul(position)]);
  }
  for (const auto& [target, count] : Targets()) {
    if (count == 1) continue;
    const std::size_t start = target.find("/baidu/") + 7;
    const std::string domain = target.substr(start, target.find('/', start) - start);
    EXPECT_TRUE(claimedAgain.count(domain)) << target << " asked " << count << " times";
  }
}

TEST_F(SharedRunTest, AServerRestartedMidRunLosesNothing) {
  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  CliProcess starter(SlowCall({"--share", "--tsv", "-q", "-j", "2", "--db", store, list_}));
  AwaitOffered(database);
  CliProcess joiner(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  // Both at work (a program that cannot reach the server at its start ends
  // at once, by design), then the server goes away.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (TestPostgresServer()
                 .Column(database,
                         "SELECT DISTINCT holder FROM run_claims WHERE run = 1 AND "
                         "holder IS NOT NULL")
                 .size() < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(TestPostgresServer().Stop());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server stays away a while
  ASSERT_TRUE(TestPostgresServer().Start());
  const CliResult started = starter.Wait();
  const CliResult joined = joiner.Wait();
  EXPECT_EQ(started.exitCode, 0) << started.err;
  EXPECT_EQ(joined.exitCode, 0) << joined.err;
  EXPECT_EQ(started.out, ExpectedOutput(domains_, OutputFormat::kTsv, false));
  const CliResult shown = Run({"show", "1", "--tsv", "--db", store});
  EXPECT_EQ(shown.out, started.out);
}

TEST_F(SharedRunTest, ShareAndJoinRefuseWhatCannotWork) {
  const std::string database = NewTestDatabase();
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"share on a file",
       {"--share", "--db", (folder_ / "h.db").string(), list_},
       "--share needs a PostgreSQL store"},
      {"share with resume",
       {"--share", "--resume", "--db", TestPostgresServer().Uri(database), list_},
       "options --share and --resume exclude each other"},
      {"join a run that is not there",
       {"join", "7", "--db", TestPostgresServer().Uri(database)},
       "store postgresql"},
      {"join without a run",
       {"join", "--db", TestPostgresServer().Uri(database)},
       "join takes one RUN"},
      {"join a file", {"join", "1", "--db", (folder_ / "h.db").string()}, "join needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(SlowCall(c.args));
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  EXPECT_TRUE(slow_->Requests().empty());
}

}  // namespace
