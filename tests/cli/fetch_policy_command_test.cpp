// ruziduz-cli against services that limit and fail: the sample service's
// --limit and --flaky, nginx's limit_req, tinyproxy instances as proxies
// each seen as its own client, a proxy with a login, and the fetch settings
// of the command line and the settings file.
#include <algorithm>
#include <set>

#include "tests/cli/command_fixture.h"
#include "tests/cli/real_servers.h"
#include "tests/web/unused_port.h"
#include "tools/sample-service/sample_pages.h"

namespace {

std::vector<std::string> SampleDomains(int count, const std::string& prefix) {
  std::vector<std::string> domains;
  for (int i = 1; i <= count; ++i) domains.push_back(prefix + std::to_string(i) + ".com");
  return domains;
}

int Pages(const std::vector<std::string>& domains) {
  int pages = 0;
  for (const std::string& d : domains) pages += PageCount(d);
  return pages;
}

std::string Joined(const std::map<std::string, int>& counts) {
  std::string text;
  for (const auto& [key, count] : counts) text += key + "=" + std::to_string(count) + " ";
  return text;
}

using FetchPolicyCommandTest = CommandTest;

TEST_F(FetchPolicyCommandTest, LimitedSampleServiceGivesEveryKeyword) {
  SampleService limited({.log = true, .limit = 50});
  const std::vector<std::string> domains = SampleDomains(100, "limit");
  CliCall call = Call({"-j", "8", "--utf8"}, Lines(domains));
  call.environment["http_proxy"] = limited.proxyUrl();
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kUtf8, false));
  const int pages = Pages(domains);
  const int refused = static_cast<int>(limited.Requests().size()) - pages;
  EXPECT_LT(refused, pages / 20 + 1) << refused << " refused of " << pages << " pages";
}

TEST_F(FetchPolicyCommandTest, LowLimitsGiveEveryPageWithDefaultOptions) {
  // Four jobs against a service that takes one request a second: most tries
  // are refused, and none of the refusals costs a page.
  SampleService limited({.limit = 1});
  std::vector<std::string> domains;
  for (int i = 1; i <= 12; ++i) domains.push_back("short-" + std::to_string(i) + ".test");
  CliCall call = Call({}, Lines(domains));
  call.environment["http_proxy"] = limited.proxyUrl();
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
}

TEST_F(FetchPolicyCommandTest, AMisconfiguredRunStopsAtOnceAndSaysWhatToCheck) {
  UnusedPort refused;
  const std::string refusedHost = "127.0.0.1:" + std::to_string(refused.port());
  std::vector<std::string> domains;
  for (int i = 0; i < 200; ++i) domains.push_back("site" + std::to_string(i) + ".example");
  static const struct {
    const char* name;
    std::string rankHost;
    std::string what;  // the hint's start, up to the failure's text
  } cases[] = {
      {"no resolvable host", "nosuch.invalid",
       "ruziduz-cli: stopped: no request could resolve its host (Could not resolve host: "
       "nosuch.invalid)"},
      {"a refused port", refusedHost,
       "ruziduz-cli: stopped: no request could connect (Failed to connect to 127.0.0.1 port " +
           std::to_string(refused.port())},
  };
  for (const auto& c : cases) {
    CliCall call = Call({"--rank-host", c.rankHost}, Lines(domains));
    call.environment["http_proxy"] = std::nullopt;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 2) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.what), std::string::npos) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find("; check --rank-host (rank_host in the settings) and http_proxy\n"),
              std::string::npos)
        << c.name << ": " << result.err;
    EXPECT_NE(result.err.find("ruziduz-cli: resume with: ruziduz-cli --resume --rank-host " +
                              c.rankHost + "\n"),
              std::string::npos)
        << c.name << ": " << result.err;
    // Stopped after the first pages, not at the end of the list.
    EXPECT_LT(std::count(result.err.begin(), result.err.end(), '\n'), 20) << c.name;
  }
}

TEST_F(FetchPolicyCommandTest, ADeadDomainAmongLiveOnesRunsToItsEnd) {
  // The dead domain comes first, so its time-outs are all the run knows for
  // a while.
  const std::vector<std::string> domains = {"hang.test", "a.com", "b.com", "hang.test", "c.com"};
  const CliResult result = Run({"--timeout", "1", "-j", "2"}, Lines(domains));
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
  EXPECT_EQ(result.err.find("stopped"), std::string::npos) << result.err;
}

TEST_F(FetchPolicyCommandTest, FlakySampleServiceGivesEveryKeyword) {
  SampleService flaky({.flaky = 0.1});
  const std::vector<std::string> domains = SampleDomains(30, "flaky");
  // Six retries: a page fails for good one time in ten million.
  CliCall call = Call({"-j", "4", "--retries", "6"}, Lines(domains));
  call.environment["http_proxy"] = flaky.proxyUrl();
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
}

TEST_F(FetchPolicyCommandTest, NginxLimitGivesEveryKeywordInOrder) {
  const std::vector<std::string> domains = SampleDomains(100, "nginx");
  NginxServer nginx(folder_ / "nginx", domains, 50);
  if (const std::string why = nginx.Start(); !why.empty()) GTEST_SKIP() << why;
  CliCall call = Call({"-j", "8", "--tsv", "--rank-host", nginx.host()}, Lines(domains));
  call.environment["http_proxy"] = std::nullopt;
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kTsv, false));
  const std::map<std::string, int> statuses = nginx.CountByStatus();
  const int pages = Pages(domains);
  EXPECT_EQ(statuses.count("200") ? statuses.at("200") : 0, pages) << Joined(statuses);
  const int refused = statuses.count("429") ? statuses.at("429") : 0;
  EXPECT_LT(refused, pages / 20 + 1) << Joined(statuses);
}

TEST_F(FetchPolicyCommandTest, ThreeProxiesEachSeenAsItsOwnClient) {
  const std::vector<std::string> domains = SampleDomains(100, "proxied");
  NginxServer nginx(folder_ / "nginx", domains, 50);
  if (const std::string why = nginx.Start(); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::unique_ptr<Tinyproxy>> proxies;
  std::string list;
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    proxies.push_back(std::make_unique<Tinyproxy>(folder_ / address, address));
    if (const std::string why = proxies.back()->Start(); !why.empty()) GTEST_SKIP() << why;
    list += "http://127.0.0.1:" + std::to_string(proxies.back()->port()) + "\n";
  }
  CliCall call =
      Call({"-j", "8", "--proxy-list", WriteFile("proxies.txt", list), "--rank-host", nginx.host()},
           Lines(domains));
  call.environment["http_proxy"] = std::nullopt;
  const CliResult result = RunCli(call);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false));
  // Every page came through the proxies, and through each of them.
  const std::map<std::string, int> clients = nginx.CountByClient();
  EXPECT_EQ(clients.count("127.0.0.1"), 0u) << Joined(clients);
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    EXPECT_GT(clients.count(address) ? clients.at(address) : 0, Pages(domains) / 6)
        << Joined(clients);
  }
  const std::map<std::string, int> statuses = nginx.CountByStatus();
  const int refused = statuses.count("429") ? statuses.at("429") : 0;
  EXPECT_LT(refused, Pages(domains) / 20 + 3) << Joined(statuses);
}

TEST_F(FetchPolicyCommandTest, ProxyPasswordNeverShown) {
  const std::vector<std::string> domains = SampleDomains(4, "login");
  NginxServer nginx(folder_ / "nginx", domains, 1000);
  if (const std::string why = nginx.Start(); !why.empty()) GTEST_SKIP() << why;
  Tinyproxy proxy(folder_ / "proxy", "127.0.0.2", "harvester", "Pw9secretXq");
  if (const std::string why = proxy.Start(); !why.empty()) GTEST_SKIP() << why;
  const std::string at = "@127.0.0.1:" + std::to_string(proxy.port()) + "\n";
  static const struct {
    const char* name;
    std::string password;  // in the list
    int exitCode;
  } cases[] = {
      {"right password", "Pw9secretXq", 0},
      // Every try refused the same way: the run stops and names what to
      // check. tinyproxy refuses the login with a 401.
      {"wrong password", "Pw9wrongXq", 2},
  };
  for (const auto& c : cases) {
    CliCall call = Call({"-j", "2", "--retries", "1", "--proxy-list",
                         WriteFile("proxies.txt", "http://harvester:" + c.password + at),
                         "--rank-host", nginx.host()},
                        Lines(domains));
    call.environment["http_proxy"] = std::nullopt;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(result.out, ExpectedOutput(domains, OutputFormat::kGbk, false)) << c.name;
    }
    if (c.exitCode == 2) {
      EXPECT_NE(result.err.find("stopped: the proxy refused the login (HTTP 401); check the users "
                                "and passwords in the proxy list\n"),
                std::string::npos)
          << result.err;
    }
    EXPECT_EQ(result.out.find(c.password), std::string::npos) << c.name;
    EXPECT_EQ(result.err.find(c.password), std::string::npos) << c.name << ": " << result.err;
  }
  // Nor when the line is refused before the run.
  const CliResult bad =
      Run({"--proxy-list", WriteFile("proxies.txt", "http://harvester:Pw9secretXq@bad host:1\n"),
           "--rank-host", nginx.host()},
          Lines(domains));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, "ruziduz-cli: proxy list " + (folder_ / "proxies.txt").string() +
                         ": line 1: \"http://harvester:***@bad host:1\" is not "
                         "http://[USER:PASSWORD@]HOST:PORT\n");
}

TEST_F(FetchPolicyCommandTest, SettingsFileAndOptions) {
  std::filesystem::create_directories(folder_ / "ruziduz");
  WriteFile("ruziduz/ruziduz.conf", "[fetch]\nretries = 0\nretry_max_time = 60\n");
  static const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {"the file's retries",
       {},
       1,
       "error500.test page 1: HTTP 500\n"
       "ruziduz-cli: resume with: ruziduz-cli --resume\n"},
      {"the option over the file",
       {"--retries", "1"},
       1,
       "error500.test page 1: HTTP 500 (2 tries)\n"
       "ruziduz-cli: resume with: ruziduz-cli --resume --retries 1\n"},
      {"a retries option out of range",
       {"--retries", "21"},
       2,
       "ruziduz-cli: option --retries: \"21\" is not a number from 0 to 20\n"
       "Try 'ruziduz-cli --help'.\n"},
      {"a rate that is not a number",
       {"--rate", "fast"},
       2,
       "ruziduz-cli: option --rate: \"fast\" is not a number of requests a second from 0 to "
       "100000 (0: no cap)\nTry 'ruziduz-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args, Lines({"error500.test"}));
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
  WriteFile("ruziduz/ruziduz.conf", "[fetch]\nretries = 2\nrate = -1\n");
  const CliResult bad = Run({}, Lines({"b.com"}));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, "ruziduz-cli: settings file " + (folder_ / "ruziduz/ruziduz.conf").string() +
                         ": line 3: rate \"-1\" is not a number of requests a second from 0 to "
                         "100000 (0: no cap)\n");
}

}  // namespace
