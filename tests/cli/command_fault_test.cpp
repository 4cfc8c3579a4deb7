// ruziduz-cli when things go wrong: failing domains amid good ones, an
// interruption, and an output file that cannot be written.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "tests/cli/command_fixture.h"

namespace {

TEST_F(CommandTest, FailingDomainsAmidGoodOnes) {
  const std::vector<std::string> domains = {"a.com", "error500.test", "b.com", "reset.test",
                                            "c.com", "badutf8.test",  "x.cn"};
  CliResult result = Run({"-j", "4"}, Lines(domains));
  EXPECT_EQ(result.exitCode, 1) << result.err;
  result.err = WithoutResumeLine(result.err);
  // Everything harvested, the error page's two keywords included, as the
  // window would show it.
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
  // One line a failed page, as soon as its last try failed; the reset's
  // reason is libcurl's. The 500 and the reset were tried three times (the
  // default two retries), the body that is not UTF-8 once.
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = result.err.find('\n', at)) != std::string::npos;
       at = next + 1) {
    lines.push_back(result.err.substr(at, next - at));
  }
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), 3u) << result.err;
  EXPECT_EQ(lines[0], "badutf8.test page 1: not UTF-8");
  EXPECT_EQ(lines[1], "error500.test page 1: HTTP 500 (3 tries)");
  EXPECT_EQ(lines[2].rfind("reset.test page 1: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 10), " (3 tries)") << lines[2];
}

TEST_F(CommandTest, InterruptionLeavesTheOldFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string out = WriteFile("keywords.txt", "old bytes\r\n");
    // hang.test never answers, so the run is still going when the signal
    // comes.
    const std::string list = WriteFile("list.txt", Lines({"b.com", "hang.test", "a.com"}));
    CliProcess child(Call({"--timeout", "60", "-o", out, list}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TemporaryFiles().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(TemporaryFiles().empty()) << "no temporary file appeared";
    child.Signal(signal);
    const CliResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(ReadFile(out), "old bytes\r\n");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>());
  }
}

TEST_F(CommandTest, AnInterruptedRunTellsTheFailuresItKnew) {
  // hang.test holds the first job, so nothing after it is delivered; the
  // second job reads the two failing pages one after the other, then asks
  // for the pages after them, which shows that both were read.
  const std::vector<std::string> domains = {"hang.test", "nosuch.test", "badutf8.test",
                                            "b.com",     "told-c.com",  "d.com"};
  const std::string list = WriteFile("list.txt", Lines(domains));
  CliProcess child(Call({"--timeout", "60", "-j", "2", "--no-db", list}));
  const auto asked = [](const std::string& domain) {
    for (const LoggedRequest& request : service_->Requests()) {
      if (request.target.find("/baidu/" + domain + "/") != std::string::npos) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!asked("told-c.com") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(asked("told-c.com"));
  child.Signal(SIGINT);
  const CliResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.out, "") << "nothing after hang.test is delivered";
  EXPECT_NE(result.err.find("nosuch.test page 1: HTTP 404\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("badutf8.test page 1: not UTF-8\n"), std::string::npos) << result.err;
}

TEST_F(CommandTest, AFailedWriteLeavesTheOldFile) {
  const std::string out = WriteFile("keywords.txt", "old bytes\r\n");
  // No store: the limit would stop it first.
  CliCall call = Call({"--no-db", "-o", out}, Lines({"a.com", "b.com", "c.com"}));
  // Past 200 bytes a write fails as on a full disk.
  call.fileSizeLimit = 200;
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err.rfind("ruziduz-cli: cannot write " + out + ": ", 0), 0u) << result.err;
  EXPECT_EQ(ReadFile(out), "old bytes\r\n");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>());
}

TEST_F(CommandTest, AnOutputFileThatCannotBeMadeStopsBeforeAnyRequest) {
  const std::size_t requestsBefore = service_->Requests().size();
  static const struct {
    const char* name;
    std::string path;
    const char* message;
  } cases[] = {
      {"no such folder", "missing/keywords.txt", "ruziduz-cli: cannot create a file in "},
      {"a folder", ".", "ruziduz-cli: cannot write "},
  };
  for (const auto& c : cases) {
    const CliResult result = Run({"-o", (folder_ / c.path).string()}, "b.com\n");
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << c.name << ": " << result.err;
  }
  EXPECT_EQ(service_->Requests().size(), requestsBefore);
}

}  // namespace
