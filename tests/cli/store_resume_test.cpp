// ruziduz-cli --resume: a run killed with SIGKILL at twenty points, or
// interrupted, or ended with failed pages, goes on from the store to the
// bytes of a run never stopped, asking again only for what the store did
// not keep.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/cli/command_fixture.h"

namespace {

// A page request's target as the service logged it, for the pages of our
// lists: "http://rank.example.com/baidu/DOMAIN/..." in proxy form.
std::map<std::string, int> CountTargets(const std::vector<LoggedRequest>& requests,
                                        std::size_t from, std::size_t to = SIZE_MAX) {
  std::map<std::string, int> counts;
  for (std::size_t i = from; i < std::min(to, requests.size()); ++i) ++counts[requests[i].target];
  return counts;
}

// The last line of standard error, without its LF.
std::string LastLine(const std::string& err) {
  if (err.empty() || err.back() != '\n') return "";
  const std::size_t start = err.rfind('\n', err.size() - 2);
  return err.substr(start == std::string::npos ? 0 : start + 1,
                    err.size() - 1 - (start == std::string::npos ? 0 : start + 1));
}

class StoreResumeTest : public CommandTest {};

TEST_F(StoreResumeTest, SigkillAtTwentyPointsThenResumeGivesTheSameBytes) {
  constexpr int kJobs = 4;
  std::vector<std::string> domains;
  for (int i = 0; i < 120; ++i) domains.push_back("resume-" + std::to_string(i) + ".com");
  // The reference run reads the list alone. The killed runs' list ends in
  // hang.test, which never answers, so however late a kill point comes (and
  // however slowly a loaded machine lets the test look), the run is still
  // going; the resumed runs give it up after a second.
  const std::string referenceList = WriteFile("reference.txt", Lines(domains));
  std::vector<std::string> hanging = domains;
  hanging.push_back("hang.test");
  const std::string list = WriteFile("list.txt", Lines(hanging));
  const std::string whole = ExpectedOutput(hanging, OutputFormat::kTsv, false);
  // The killed run writes to a file, so no full pipe holds it up; the
  // resumed one to standard output (where the output goes is not one of the
  // options a resume must repeat, nor is the time-out).
  const std::string killedOut = (folder_ / "killed.tsv").string();
  const auto args = [&](const std::string& db, bool resume, const std::string& listFile) {
    std::vector<std::string> a = {"-q", "-j", std::to_string(kJobs), "--tsv", "--db", db};
    if (resume) a.insert(a.begin(), "--resume");
    if (resume) a.insert(a.end(), {"--timeout", "1", "--retries", "0"});
    if (!resume) a.insert(a.end(), {"--timeout", "600", "-o", killedOut});
    a.push_back(listFile);
    return a;
  };

  // A service of the test's own, each answer held 10 ms, so that every
  // kill point falls well inside a run and its short log is quick to poll.
  SampleService service(SampleService::Options{true, 10});
  const auto call = [&](std::vector<std::string> a) {
    CliCall c = Call(std::move(a));
    c.environment["http_proxy"] = service.proxyUrl();
    return c;
  };

  // The reference: how many pages a whole run asks for.
  std::size_t logged = service.Requests().size();
  const auto referenceStart = std::chrono::steady_clock::now();
  const CliResult reference =
      RunCli(call(args((folder_ / "reference.db").string(), false, referenceList)));
  const std::chrono::duration<double> referenceTime =
      std::chrono::steady_clock::now() - referenceStart;
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  ASSERT_EQ(ReadFile(killedOut), ExpectedOutput(domains, OutputFormat::kTsv, false));
  const std::map<std::string, int> pages = CountTargets(service.Requests(), logged);
  const int total = static_cast<int>(service.Requests().size() - logged);

  constexpr int kPoints = 20;
  std::string figures = "SIGKILL then --resume over " + std::to_string(total) + " pages (-j " +
                        std::to_string(kJobs) + ")\n" +
                        "point  requests before kill  asked twice  bound\n";
  for (int point = 1; point <= kPoints; ++point) {
    SCOPED_TRACE("kill point " + std::to_string(point));
    const std::string db = (folder_ / ("killed-" + std::to_string(point) + ".db")).string();
    logged = service.LogLines().size();
    const int target = total * point / (kPoints + 1);
    const auto begun = std::chrono::steady_clock::now();
    CliProcess child(call(args(db, false, list)));
    const auto deadline = begun + std::chrono::seconds(60);
    while (static_cast<int>(service.LogLines().size() - logged) < target &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child.Signal(SIGKILL);
    const CliResult killed = child.Wait();
    const std::chrono::duration<double> killedFor = std::chrono::steady_clock::now() - begun;
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << "the run ended before its kill point";
    const int beforeKill = static_cast<int>(service.Requests().size() - logged);

    const CliResult resumed = RunCli(call(args(db, true, list)));
    ASSERT_EQ(resumed.exitCode, 1) << resumed.err;
    EXPECT_EQ(resumed.err.rfind("hang.test page 1: ", 0), 0u)
        << "hang.test alone fails: " << resumed.err;
    EXPECT_EQ(resumed.out, whole);

    // Every page asked for at least once; twice only for the requests in
    // flight at the kill and the pages of the last commit interval, at the
    // rate the run reads them.
    const std::map<std::string, int> asked = CountTargets(service.Requests(), logged);
    int twice = 0;
    for (const auto& [target, count] : pages) {
      const auto found = asked.find(target);
      ASSERT_NE(found, asked.end()) << target << " never asked for";
      twice += found->second - count;
    }
    const double rate = std::max(beforeKill / killedFor.count(), total / referenceTime.count());
    // 250 ms, up to a 50 ms tick more before it is looked at, 100 ms for
    // the answers a pool round hands over at once, and 200 ms for a loaded
    // machine that runs the program in bursts (the rate is an average over
    // the run, start-up included).
    const int bound = kJobs + static_cast<int>(rate * 0.6) + 1;
    EXPECT_LE(twice, bound) << beforeKill << " requests in " << killedFor.count() << " s";
    char line[96];
    std::snprintf(line, sizeof line, "%5d  %20d  %11d  %5d\n", point, beforeKill, twice, bound);
    figures += line;
  }
  std::printf("%s", figures.c_str());
}

// The counts a progress line shows: pages read, keywords, pages failed.
struct ShownCounts {
  long pages = -1, keywords = -1, failed = -1;
  bool operator==(const ShownCounts&) const = default;
};

// The last progress line drawn on standard error.
ShownCounts LastProgress(const std::string& err) {
  static const std::regex kLine(R"(  (\d+) pages  (\d+) keywords  (\d+) failed  )");
  ShownCounts shown;
  for (auto it = std::sregex_iterator(err.begin(), err.end(), kLine); it != std::sregex_iterator();
       ++it) {
    shown = {std::stol((*it)[1]), std::stol((*it)[2]), std::stol((*it)[3])};
  }
  return shown;
}

// What `runs` says of the store's only run: pages read, keywords, pages
// failed ("ID STARTED PROGRAM DOMAINS READ FAILED KEYWORDS STATE").
ShownCounts StoredCounts(const std::string& runs) {
  std::istringstream line(runs);
  std::string id, started, program, domains;
  ShownCounts stored;
  line >> id >> started >> program >> domains >> stored.pages >> stored.failed >> stored.keywords;
  return stored;
}

// Interrupted while every later domain waits on the first, the last
// progress line still counts what the store holds: each page read, its
// keywords and each failure, whether or not its domain was written out; and
// each failure known was named.
TEST_F(StoreResumeTest, AnInterruptedRunsLastProgressLineCountsWhatTheStoreHolds) {
  const std::string db = (folder_ / "h.db").string();
  const std::vector<std::string> domains = {"hang.test", "b.com", "badutf8.test",
                                            "a.com",     "x.cn",  "nongbk.test"};
  const std::string list = WriteFile("list.txt", Lines(domains));
  CliCall call = Call({"--timeout", "60", "--retries", "0", "--utf8", "--db", db, list});
  call.errorToTerminal = true;
  CliProcess child(call);
  // Both failures told means every later domain's first page was read.
  EXPECT_TRUE(child.AwaitError("badutf8.test page 1: "));
  EXPECT_TRUE(child.AwaitError("nongbk.test page 1: "));
  child.Signal(SIGINT);
  const CliResult interrupted = child.Wait();
  EXPECT_EQ(interrupted.exitCode, 130) << interrupted.err;
  const CliResult runs = Run({"runs", "--db", db});
  ASSERT_EQ(runs.exitCode, 0) << runs.err;
  const ShownCounts shown = LastProgress(interrupted.err);
  const ShownCounts stored = StoredCounts(runs.out);
  EXPECT_EQ(shown, stored) << "progress: " << shown.pages << " pages " << shown.keywords
                           << " keywords " << shown.failed << " failed; runs: " << runs.out;
  EXPECT_GE(stored.failed, 2) << runs.out;
  EXPECT_GT(stored.keywords, 0) << runs.out;
  // The domain the others wait on is named.
  EXPECT_NE(interrupted.err.find(" waiting on hang.test  "), std::string::npos) << interrupted.err;
}

TEST_F(StoreResumeTest, AnInterruptedRunNamesTheLineThatResumesIt) {
  const std::string db = (folder_ / "h.db").string();
  const std::vector<std::string> domains = {"b.com", "hang.test", "a.com"};
  const std::string list = WriteFile("list.txt", Lines(domains));
  const std::size_t logged = service_->Requests().size();
  // hang.test never answers, so the run is still going when SIGINT comes.
  CliProcess child(Call({"--timeout", "60", "--utf8", "--db", db, list}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Once a.com, after hang.test, is asked for, b.com's pages have all been.
  while (
      !CountTargets(service_->Requests(), logged).count("http://rank.example.com/baidu/a.com/") &&
      std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.Signal(SIGINT);
  const CliResult interrupted = child.Wait();
  EXPECT_EQ(interrupted.exitCode, 130) << interrupted.err;
  EXPECT_EQ(
      LastLine(interrupted.err),
      "ruziduz-cli: resume with: ruziduz-cli --resume --timeout 60 --utf8 --db " + db + " " + list);
  // Stopped before the end of its list: never what changes takes by default.
  EXPECT_EQ(Run({"changes", "--db", db}).err,
            "ruziduz-cli: no run that ran to its end in " + db + " (name one with --to)\n");

  // Resumed (with a shorter time-out and no retries, which are not output
  // options): only the pages in flight at the interruption are asked for
  // again, hang.test's among them.
  const std::size_t beforeResume = service_->Requests().size();
  const CliResult resumed =
      Run({"--resume", "--timeout", "1", "--retries", "0", "--utf8", "--db", db, list});
  EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
  EXPECT_EQ(resumed.out, ExpectedOutput(domains, OutputFormat::kUtf8, false));
  const std::map<std::string, int> before =
      CountTargets(service_->Requests(), logged, beforeResume);
  const std::map<std::string, int> again = CountTargets(service_->Requests(), beforeResume);
  int twice = 0;
  for (const auto& [target, count] : again) twice += before.count(target) ? 1 : 0;
  EXPECT_EQ(again.count("http://rank.example.com/baidu/hang.test/"), 1u);
  EXPECT_LE(twice, 4) << "more asked again than the four jobs had in flight";
  // Through its whole list now, hang.test failed: changes compares it.
  const CliResult changes = Run({"changes", "--db", db, "--tsv"});
  EXPECT_EQ(changes.exitCode, 0) << changes.err;
}

TEST_F(StoreResumeTest, FailedPagesAreAskedForAgain) {
  const std::string db = (folder_ / "h.db").string();
  const std::vector<std::string> domains = {"b.com", "error500.test"};
  const std::string list = WriteFile("list.txt", Lines(domains));
  const CliResult failed = Run({"--db", db, list});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(LastLine(failed.err),
            "ruziduz-cli: resume with: ruziduz-cli --resume --db " + db + " " + list);
  const std::size_t logged = service_->Requests().size();
  const CliResult resumed = Run({"--resume", "--db", db, list});
  EXPECT_EQ(resumed.exitCode, 1);
  EXPECT_EQ(resumed.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
  // Only the failed page is asked for again, with its first try and the two
  // retries a page has by default.
  const std::map<std::string, int> again = CountTargets(service_->Requests(), logged);
  EXPECT_EQ(again,
            (std::map<std::string, int>{{"http://rank.example.com/baidu/error500.test/", 3}}));
}

TEST_F(StoreResumeTest, NothingToResume) {
  const std::string db = (folder_ / "h.db").string();
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  ASSERT_EQ(Run({"--db", db, list}).exitCode, 0);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"the run finished",
       {"--resume", "--db", db, list},
       "ruziduz-cli: --resume: no unfinished run of this list with these hosts and output options "
       "in " +
           db + "\n"},
      {"a store that is not there, which a resume never makes",
       {"--resume", "--db", (folder_ / "nosuch" / "nosuch.db").string(), list},
       "ruziduz-cli: store " + (folder_ / "nosuch" / "nosuch.db").string() + ": no store there\n"},
      {"no store",
       {"--resume", "--no-db", list},
       "ruziduz-cli: options --resume and --no-db exclude each other\nTry 'ruziduz-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "nosuch"));
}

}  // namespace
