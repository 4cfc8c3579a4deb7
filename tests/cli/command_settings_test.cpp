// ruziduz-cli's hosts from the settings file and the options, which wins,
// and refused values; then the usage lines.
#include "tests/cli/command_fixture.h"

namespace {

// The targets the service was asked for that hold marker, in order.
std::vector<std::string> TargetsHolding(const SampleService& service, const std::string& marker) {
  std::vector<std::string> targets;
  for (const LoggedRequest& r : service.Requests()) {
    if (r.target.find(marker) != std::string::npos) targets.push_back(r.target);
  }
  return targets;
}

TEST_F(CommandTest, HostsFromTheSettingsFileAndTheOptions) {
  // The service answers for rank.example.com whatever the port, so a port
  // shows which rank host a request went to and still gets the page.
  static const struct {
    const char* name;
    const char* settings;  // nullptr: no file
    std::vector<std::string> options;
    const char* rankHost;
    bool keywords;  // whether the keyword host matches the pages' links
  } cases[] = {
      {"built-in names", nullptr, {}, "rank.example.com", true},
      {"the file",
       "[service]\nrank_host=rank.example.com:8081\n",
       {},
       "rank.example.com:8081",
       true},
      {"the option wins over the file",
       "[service]\nrank_host=rank.example.com:8081\n",
       {"--rank-host", "rank.example.com:8082"},
       "rank.example.com:8082",
       true},
      {"keyword host from the file",
       "[service]\nkeyword_host=other.example\n",
       {},
       "rank.example.com",
       false},
      {"keyword host option wins",
       "[service]\nkeyword_host=other.example\n",
       {"--keyword-host", "keyword.example.com"},
       "rank.example.com",
       true},
  };
  int run = 0;
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_ / "ruziduz");
    if (c.settings) WriteFile("ruziduz/ruziduz.conf", c.settings);
    // A domain of its own for each row, to find its requests in the log.
    const std::string domain = "settings" + std::to_string(++run) + ".example";
    std::vector<std::string> args = c.options;
    args.push_back("--utf8");
    const CliResult result = Run(args, domain + "\n");
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
    const std::vector<std::string> targets = TargetsHolding(*service_, "/" + domain + "/");
    ASSERT_FALSE(targets.empty()) << c.name;
    EXPECT_EQ(targets[0], "http://" + std::string(c.rankHost) + "/baidu/" + domain + "/") << c.name;
    EXPECT_EQ(result.out, c.keywords ? ExpectedOutput({domain}, OutputFormat::kUtf8, false) : "")
        << c.name;
  }
}

TEST_F(CommandTest, RefusedHostsAndUsage) {
  static const struct {
    const char* name;
    const char* settings;  // nullptr: no file
    std::vector<std::string> args;
    int exitCode;
    const char* err;  // how standard error starts
    const char* out;  // how standard output starts
  } cases[] = {
      {"bad rank host in the file",
       "[service]\nrank_host=rank example\n",
       {},
       2,
       "ruziduz-cli: settings file ",
       ""},
      {"bad file even where an option overrides it",
       "[service]\nrank_host=rank example\n",
       {"--rank-host", "rank.example.com"},
       2,
       "ruziduz-cli: settings file ",
       ""},
      {"bad rank host option",
       nullptr,
       {"--rank-host", "rank.example.com:http"},
       2,
       "ruziduz-cli: option --rank-host: \"rank.example.com:http\" is not a host name",
       ""},
      {"unknown option",
       nullptr,
       {"--fast"},
       2,
       "ruziduz-cli: unknown option \"--fast\"\nTry 'ruziduz-cli --help'.\n",
       ""},
      {"two formats",
       nullptr,
       {"--utf8", "--tsv"},
       2,
       "ruziduz-cli: options --utf8 and --tsv exclude each other\nTry 'ruziduz-cli --help'.\n",
       ""},
      {"a store and no store",
       nullptr,
       {"--db", "h.db", "--no-db"},
       2,
       "ruziduz-cli: options --db and --no-db exclude each other\nTry 'ruziduz-cli --help'.\n",
       ""},
      {"--version", nullptr, {"--version"}, 0, "", "ruziduz-cli 0.2.0\n"},
      {"--help", nullptr, {"--help", "-j", "0"}, 2, "ruziduz-cli: option -j", ""},
      {"--help after a good line",
       nullptr,
       {"-j", "2", "--help"},
       0,
       "",
       "Usage: ruziduz-cli [OPTIONS] [DOMAINS_FILE]\n"},
  };
  const std::size_t requestsBefore = service_->Requests().size();
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_ / "ruziduz");
    if (c.settings) WriteFile("ruziduz/ruziduz.conf", c.settings);
    const CliResult result = Run(c.args, "b.com\n");
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.name << ": " << result.err;
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.name << ": " << result.out;
    if (c.settings) {
      // The message names the file, the line and the value.
      EXPECT_NE(result.err.find("ruziduz.conf: line 2: rank_host \"rank example\""),
                std::string::npos)
          << c.name << ": " << result.err;
    }
  }
  EXPECT_EQ(service_->Requests().size(), requestsBefore);
}

}  // namespace
