// Every fault the sample service can serve, each between two good domains,
// through ruziduz-cli with two-second time-outs: the exit code, the reason
// on standard error, a wall time that follows from the time-outs, the good
// domains' keywords whole and in order, and a peak resident memory that no
// answer can blow up (the 64 MiB body cap). The figures are printed as a
// table for the record.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "tests/cli/command_fixture.h"

namespace {

constexpr int kTimeoutSeconds = 2;
// A request ends at the latest when its four stage limits have run out one
// after the other (the total limit the web layer sets).
constexpr double kRequestLimitSeconds = 4.0 * kTimeoutSeconds;
// Start-up, the good domains' pages and a loaded machine; a run without a
// time-out takes well under a second.
constexpr double kSlackSeconds = 5.0;
constexpr long kBodyCapKb = 64 * 1024;

// A port of 127.0.0.1 that refuses connections: bound, never listened on,
// and kept bound by the returned descriptor so nothing else takes it.
int RefusingPort(int* fd) {
  *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (*fd < 0 || bind(*fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(*fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

struct Measured {
  CliResult result;
  double seconds;
};

class FaultTableTest : public CommandTest {
 protected:
  Measured RunTimed(const CliCall& call) {
    const auto start = std::chrono::steady_clock::now();
    CliResult result = RunCli(call);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {std::move(result), took.count()};
  }
};

TEST_F(FaultTableTest, EachFaultBetweenTwoGoodDomains) {
  static const char* const kBefore = "a.com";  // five pages
  static const char* const kAfter = "c.com";   // four pages
  static const struct {
    const char* name;
    const char* domain;
    bool refusedPort;  // the rank host is a port that refuses: every domain fails
    int exitCode;
    // The whole of standard error.
    const char* stderrPattern;
    int requestsThatRunOut;  // requests that may last until their time limit
  } cases[] = {
      {"hang", "hang.test", false, 1, "hang\\.test page 1: Operation (too slow|timed out)[^\n]*\n",
       1},
      {"reset", "reset.test", false, 1, "reset\\.test page 1: [^\n]*Connection reset by peer\n", 0},
      {"trickle", "trickle.test", false, 1,
       "trickle\\.test page 1: Operation (too slow|timed out)[^\n]*\n", 1},
      {"huge", "huge.test", false, 1, "huge\\.test page 1: Maximum file size exceeded\n", 0},
      {"badutf8", "badutf8.test", false, 1, "badutf8\\.test page 1: not UTF-8\n", 0},
      {"nongbk", "nongbk.test", false, 1, "nongbk\\.test page 1: no GBK form\n", 0},
      {"unclosed", "unclosed.test", false, 0, "", 0},
      {"error500", "error500.test", false, 1, "error500\\.test page 1: HTTP 500\n", 0},
      {"redirect", "redirect.test", false, 0, "", 0},
      {"loop", "loop.test", false, 1, "loop\\.test page 1: Maximum \\(10\\) redirects followed\n",
       0},
      {"empty", "empty.test", false, 0, "", 0},
      {"pages12", "pages12.test", false, 0, "", 0},
      // Every try refused: the run stops and says what to check.
      {"refused port", "b.com", true, 2,
       "(?:[abc]\\.com page 1: Failed to connect to 127\\.0\\.0\\.1 [^\n]*Couldn't connect to "
       "server\n){3}ruziduz-cli: stopped: no request could connect [^\n]*\n",
       0},
  };

  // The good domains alone: the reference for their bytes and for memory.
  const Measured baseline = RunTimed(Call({"-j", "4"}, Lines({kBefore, kAfter})));
  ASSERT_EQ(baseline.result.exitCode, 0) << baseline.result.err;
  ASSERT_EQ(baseline.result.out, ExpectedOutput({kBefore, kAfter}, OutputFormat::kGbk, false));
  // However large an answer, the command holds at most one capped body per
  // request, and a buffer's old copy while it grows.
  const long rssBoundKb = baseline.result.peakRssKb + 2 * kBodyCapKb;

  int refusingFd = -1;
  const int refusingPort = RefusingPort(&refusingFd);
  ASSERT_NE(refusingPort, 0) << "no port to refuse connections";

  std::string figures = "fault table (--timeout 2, -j 4), peak RSS bound " +
                        std::to_string(rssBoundKb / 1024) + " MiB\n" +
                        "row           exit  wall s  bound s  peak RSS MiB\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> domains = {kBefore, c.domain, kAfter};
    // One try a page: the bounds are those of single requests (retries of
    // the passing faults have their own tests).
    CliCall call = Call({"-j", "4", "--retries", "0", "--timeout", std::to_string(kTimeoutSeconds)},
                        Lines(domains));
    if (c.refusedPort) {
      call.args.push_back("--rank-host=127.0.0.1:" + std::to_string(refusingPort));
      call.environment["http_proxy"] = std::nullopt;
    }
    const Measured run = RunTimed(call);
    const double bound = c.requestsThatRunOut * kRequestLimitSeconds + kSlackSeconds;

    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    EXPECT_TRUE(std::regex_match(WithoutResumeLine(run.result.err), std::regex(c.stderrPattern)))
        << "standard error: " << run.result.err;
    EXPECT_LE(run.seconds, bound);
    EXPECT_LE(run.result.peakRssKb, rssBoundKb);
    // Everything harvested, the good domains whole on either side.
    EXPECT_EQ(run.result.out,
              c.refusedPort ? "" : ExpectedOutput(domains, OutputFormat::kGbk, false));

    char line[128];
    std::snprintf(line, sizeof line, "%-13s %4d  %6.2f  %7.1f  %12.1f\n", c.name,
                  run.result.exitCode, run.seconds, bound, run.result.peakRssKb / 1024.0);
    figures += line;
  }
  close(refusingFd);
  std::printf("%s", figures.c_str());
}

}  // namespace
