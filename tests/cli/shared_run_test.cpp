// One harvest shared by several programs through a real PostgreSQL server
// the tests start, against the sample service with every request logged:
// three programs give the bytes of one alone and ask for each page once;
// one of them killed with SIGKILL leaves its claims to the others once their
// lease runs out, and only those domains are asked for twice; a server
// restarted mid-run loses nothing; two shared runs at once in one database
// keep to their own domains. A failed page is named and makes the run
// partial, as in a lone run, and the resume line fetches it again; a
// starter killed with SIGKILL leaves the run to be ended by a joiner.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "tests/cli/command_fixture.h"
#include "tests/support/postgres_server.h"

namespace {

class SharedRunTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SKIP_WITHOUT_POSTGRES();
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

  // Waits (polling) until the shared run 1 of database offers its domains
  // (domains_ unless given), or 30 s.
  void AwaitOffered(const std::string& database, std::size_t count = 0) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (count == 0) count = domains_.size();
    while (TestPostgresServer().Column(database, "SELECT count(*) FROM run_claims WHERE run = 1") !=
               std::vector<std::string>{std::to_string(count)} &&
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

// How many times text stands in s.
std::size_t Occurrences(const std::string& s, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

// The state `runs` gives run 1 of store.
std::string StateOfRunOne(const CliResult& runs) {
  for (std::size_t start = 0; start < runs.out.size();) {
    std::size_t end = runs.out.find('\n', start);
    if (end == std::string::npos) end = runs.out.size();
    const std::string line = runs.out.substr(start, end - start);
    if (line.starts_with("1\t")) return line.substr(line.rfind('\t') + 1);
    start = end + 1;
  }
  return "";
}

TEST_F(SharedRunTest, AFailedPageIsNamedTheRunIsPartialAndItsResumeFetchesItAgain) {
  std::vector<std::string> domains = domains_;
  domains.insert(domains.begin() + 20, "error500.test");
  const std::string list = WriteFile("failing.txt", Lines(domains));
  const CliResult lone = RunCli(SlowCall({"--no-db", "--tsv", "-q", list}));
  ASSERT_EQ(lone.exitCode, 1) << lone.err;
  const std::size_t loneRequests = slow_->Requests().size();

  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  const std::vector<std::string> starterArgs = {"--share", "--tsv", "-q",  "-j",
                                                "2",       "--db",  store, list};
  CliProcess starter(SlowCall(starterArgs));
  AwaitOffered(database, domains.size());
  CliProcess joiner(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  const CliResult started = starter.Wait();
  const CliResult joined = joiner.Wait();
  const std::string failure = "error500.test page 1: HTTP 500";

  EXPECT_EQ(started.exitCode, 1) << started.err;
  EXPECT_EQ(started.out, lone.out);
  EXPECT_EQ(Occurrences(started.err, failure), 1u) << started.err;
  EXPECT_NE(started.err.find("ruziduz-cli: resume with: ruziduz-cli --resume --share"),
            std::string::npos)
      << started.err;
  EXPECT_EQ(joined.exitCode, 1) << joined.err;
  // The joiner names the page when it read it, else says that pages failed.
  EXPECT_TRUE(joined.err.find(failure) != std::string::npos ||
              joined.err.find("1 page of shared run 1 failed") != std::string::npos)
      << joined.err;
  EXPECT_EQ(StateOfRunOne(Run({"runs", "--tsv", "--db", store})), "partial");

  // The resume line fetches the failed page again, and nothing else.
  const std::size_t before = slow_->Requests().size();
  std::vector<std::string> resumeArgs = starterArgs;
  resumeArgs.insert(resumeArgs.begin(), "--resume");
  const CliResult resumed = RunCli(SlowCall(resumeArgs));
  EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
  EXPECT_EQ(resumed.out, lone.out);
  EXPECT_EQ(Occurrences(resumed.err, failure), 1u) << resumed.err;
  const std::vector<LoggedRequest> requests = slow_->Requests();
  const auto asksFor = [&requests](std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) {
      n += requests[i].target.find("/error500.test/") != std::string::npos;
    }
    return n;
  };
  EXPECT_EQ(requests.size() - before, asksFor(before, requests.size()));
  EXPECT_EQ(asksFor(before, requests.size()), asksFor(0, loneRequests));
  EXPECT_EQ(StateOfRunOne(Run({"runs", "--tsv", "--db", store})), "partial");
}

TEST_F(SharedRunTest, AStarterKilledLeavesTheRunToTheJoinerWhoEndsIt) {
  const std::string database = NewTestDatabase();
  const std::string store = TestPostgresServer().Uri(database);
  CliProcess starter(SlowCall({"--share", "--tsv", "-q", "-j", "1", "--db", store, list_}));
  AwaitOffered(database);
  CliProcess joiner(SlowCall({"join", "1", "-j", "2", "-q", "--db", store}));
  AwaitRequests(10);
  starter.Signal(SIGKILL);
  EXPECT_EQ(starter.Wait().exitCode, 128 + SIGKILL);
  const CliResult joined = joiner.Wait();
  EXPECT_EQ(joined.exitCode, 0) << joined.err;
  // Said as soon as the joiner sees it, when it does before the end.
  EXPECT_LE(Occurrences(joined.err, "stopped renewing its lease"), 1u) << joined.err;
  EXPECT_NE(joined.err.find("shared run 1 is gone; write the run's output with: ruziduz-cli show "
                            "1 --db " +
                            TestPostgresServer().Uri(database, false) + " -o FILE"),
            std::string::npos)
      << joined.err;
  EXPECT_EQ(StateOfRunOne(Run({"runs", "--tsv", "--db", store})), "finished");
  EXPECT_EQ(Run({"show", "1", "--tsv", "--db", store}).out,
            ExpectedOutput(domains_, OutputFormat::kTsv, false));
  // Joining a run that is done says so, and asks for nothing.
  const std::size_t before = slow_->Requests().size();
  const CliResult late = RunCli(SlowCall({"join", "1", "--db", store}));
  EXPECT_EQ(late.exitCode, 0) << late.err;
  EXPECT_NE(late.err.find("shared run 1 is already done"), std::string::npos) << late.err;
  EXPECT_EQ(slow_->Requests().size(), before);
}

// The run id a starter names on standard error ("shared run N; join
// with: ..."), once it has; 0 when it never does.
int SharedRunId(CliProcess& starter) {
  std::size_t at = 0;
  if (!starter.AwaitError("; join with: ", 0, &at)) return 0;
  const std::string& err = starter.ErrorSoFar();
  const std::size_t number = err.rfind(' ', at);
  return std::atoi(err.c_str() + number + 1);
}

TEST_F(SharedRunTest, TwoSharedRunsAtOnceKeepToTheirOwnDomains) {
  std::vector<std::string> others;
  for (int i = 0; i < 30; ++i) others.push_back("e" + std::to_string(i) + ".org");
  const std::string otherList = WriteFile("others.txt", Lines(others));
  const struct {
    const char* name;
    std::vector<std::string> lists[2];
  } cases[] = {
      {"different lists", {domains_, others}},
      {"the same list", {domains_, domains_}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = slow_->Requests().size();
    // Both start at once on a database with no store in it yet.
    const std::string database = NewTestDatabase();
    const std::string store = TestPostgresServer().Uri(database);
    std::unique_ptr<CliProcess> starters[2];
    for (int i = 0; i < 2; ++i) {
      const std::string list = c.lists[i] == others ? otherList : list_;
      starters[i] = std::make_unique<CliProcess>(
          SlowCall({"--share", "--tsv", "-q", "-j", "2", "--db", store, list}));
    }
    std::unique_ptr<CliProcess> joiners[2];
    std::string runs[2];
    for (int i = 0; i < 2; ++i) {
      runs[i] = std::to_string(SharedRunId(*starters[i]));
      ASSERT_NE(runs[i], "0") << starters[i]->ErrorSoFar();
      joiners[i] =
          std::make_unique<CliProcess>(SlowCall({"join", runs[i], "-j", "2", "-q", "--db", store}));
    }
    std::map<std::string, int> expectedAsks;
    for (int i = 0; i < 2; ++i) {
      const CliResult started = starters[i]->Wait();
      const CliResult joined = joiners[i]->Wait();
      EXPECT_EQ(started.exitCode, 0) << started.err;
      EXPECT_EQ(joined.exitCode, 0) << joined.err;
      const std::string expected = ExpectedOutput(c.lists[i], OutputFormat::kTsv, false);
      EXPECT_EQ(started.out, expected) << "run " << runs[i];
      EXPECT_EQ(Run({"show", runs[i], "--tsv", "--db", store}).out, expected) << "run " << runs[i];
      for (const std::string& domain : c.lists[i]) ++expectedAsks[domain];
    }
    // No program held a claim in both runs: a joiner kept to its own run.
    const std::string holders = "SELECT DISTINCT holder FROM run_claims WHERE run = ";
    const std::vector<std::string> held[2] = {
        TestPostgresServer().Column(database, holders + runs[0]),
        TestPostgresServer().Column(database, holders + runs[1])};
    for (const std::string& holder : held[1]) {
      EXPECT_EQ(std::count(held[0].begin(), held[0].end(), holder), 0) << holder;
    }
    // Shared indeed: each run's starter and joiner both held claims.
    EXPECT_GE(held[0].size(), 2u);
    EXPECT_GE(held[1].size(), 2u);
    // Each run asked for each page of its list once.
    std::map<std::string, std::set<int>> asks;  // domain: the counts of its pages' requests
    std::map<std::string, int> targets;
    const std::vector<LoggedRequest> requests = slow_->Requests();
    for (std::size_t i = before; i < requests.size(); ++i) ++targets[requests[i].target];
    for (const auto& [target, count] : targets) {
      const std::size_t start = target.find("/baidu/") + 7;
      asks[target.substr(start, target.find('/', start) - start)].insert(count);
    }
    for (const auto& [domain, counts] : asks) {
      EXPECT_EQ(counts, std::set<int>{expectedAsks[domain]}) << domain;
    }
    EXPECT_EQ(asks.size(), expectedAsks.size());
  }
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
      {"join with an output file",
       {"join", "1", "-o", (folder_ / "x.txt").string(), "--db",
        TestPostgresServer().Uri(database)},
       "join does not take -o"},
      {"join with a format",
       {"join", "1", "--tsv", "--db", TestPostgresServer().Uri(database)},
       "join does not take --tsv"},
      {"join with --unique",
       {"join", "1", "--unique", "--db", TestPostgresServer().Uri(database)},
       "join does not take --unique"},
      {"join with --resume",
       {"join", "1", "--resume", "--db", TestPostgresServer().Uri(database)},
       "join does not take --resume"},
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
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));
}

}  // namespace
