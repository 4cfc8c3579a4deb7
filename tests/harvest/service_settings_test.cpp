// The settings file: host names, the file's form, refused files with the
// line and value they name, and files named from the settings folder.
#include "harvest/service_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/result_reason.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

TEST(HostNames, AcceptedAndRefused) {
  static const struct {
    const char* text;
    bool rankHost;
    bool keywordHost;
  } cases[] = {
      {"rank.example.com", true, true},
      {"127.0.0.1", true, true},
      {"Rank-2.EXAMPLE.cn", true, true},
      {"rank.example.com:8080", true, false},
      {"rank.example.com:1", true, false},
      {"rank.example.com:65535", true, false},
      {"rank.example.com:08080", true, false},
      {"rank.example.com:0", false, false},
      {"rank.example.com:65536", false, false},
      {"rank.example.com:123456", false, false},
      {"rank.example.com:", false, false},
      {"rank.example.com:+80", false, false},
      {":80", false, false},
      {"a:1:2", false, false},
      {"", false, false},
      {"rank example", false, false},
      {"rank_example", false, false},
      {"http://rank.example.com", false, false},
      {"rank.example.com/", false, false},
      {"r\xC3\xA9sum\xC3\xA9.example", false, false},
      {"[::1]:80", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRankHostName(c.text), c.rankHost) << c.text;
    EXPECT_EQ(IsKeywordHostName(c.text), c.keywordHost) << c.text;
  }
}

// --no-db beats --db, which beats the settings, which beat the default; a
// settings path that is empty turns the store off.
TEST(StoreToOpen, ChoiceOverSettingsOverDefault) {
  // A folder for the default store on either system.
  const auto getenv = [](const char* name) -> const char* {
    if (std::string_view(name) == "HOME") return "/home/u";
    if (std::string_view(name) == "LOCALAPPDATA") return "C:\\Users\\u\\AppData\\Local";
    return nullptr;
  };
  const std::string fallback = DefaultStorePath(getenv);
  ASSERT_NE(fallback, "");
  static const struct {
    const char* name;
    StoreChoice choice;
    std::optional<std::string> settingsPath;
    std::string store;  // "DEFAULT": the default file
  } cases[] = {
      {"nothing said", {}, std::nullopt, "DEFAULT"},
      {"the settings' path", {}, "team.db", "team.db"},
      {"the settings turn it off", {}, "", ""},
      {"--db over the settings", {.named = "cli.db"}, "team.db", "cli.db"},
      {"--db where the settings turn it off", {.named = "cli.db"}, "", "cli.db"},
      {"--no-db over the settings", {.off = true, .named = std::nullopt}, "team.db", ""},
      {"--no-db over the default", {.off = true, .named = std::nullopt}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    ServiceSettings settings;
    settings.storePath = c.settingsPath;
    EXPECT_EQ(StoreToOpen(c.choice, settings, getenv), c.store == "DEFAULT" ? fallback : c.store)
        << c.name;
  }
}

TEST(ParseServiceSettings, GoodFiles) {
  static const struct {
    const char* name;
    std::string contents;
    std::optional<Text> rankHost;
    std::optional<Text> keywordHost;
  } cases[] = {
      {"empty", "", std::nullopt, std::nullopt},
      {"both", "[service]\nrank_host=r.example:81\nkeyword_host=k.example\n", "r.example:81",
       "k.example"},
      {"blanks, CR LF, comments, byte-order mark",
       "\xEF\xBB\xBF# mine\r\n  ; also a comment\r\n\r\n [ service ] \r\n\trank_host = r.example "
       "\r\n",
       "r.example", std::nullopt},
      {"a later line wins", "[service]\nrank_host=a.example\nrank_host=b.example", "b.example",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<ServiceSettings> s = ParseServiceSettings(c.contents);
    ASSERT_EQ(ReasonOf(s), "") << c.name;
    EXPECT_EQ(s->hosts.rankHost, c.rankHost.value_or(RankHost)) << c.name;
    EXPECT_EQ(s->hosts.keywordHost, c.keywordHost.value_or(KeywordHost)) << c.name;
  }
}

TEST(ParseServiceSettings, BadFilesNameLineAndValue) {
  static const struct {
    std::string contents;
    const char* error;
  } cases[] = {
      {"[service]\nkeyword_host=k.example\nrank_host=a b\n",
       "line 3: rank_host \"a b\" is not a host name (letters, digits, dots, hyphens, an "
       "optional :port)"},
      {"[service]\nkeyword_host=k.example:80\n",
       "line 2: keyword_host \"k.example:80\" is not a host name (letters, digits, dots, "
       "hyphens)"},
      {"[service]\nrank_host=\n",
       "line 2: rank_host \"\" is not a host name (letters, digits, dots, hyphens, an optional "
       ":port)"},
      {"[service]\nrank_host=a\0b\n"s,
       "line 2: rank_host \"a\\x00b\" is not a host name (letters, digits, dots, hyphens, an "
       "optional :port)"},
      {"[service]\nrank_host=a.example\r\r\n",
       "line 2: rank_host \"a.example\\x0D\" is not a host name (letters, digits, dots, hyphens, "
       "an optional :port)"},
      {"[service]\nrank-host=a.example\n", "line 2: unknown setting \"rank-host\" in [service]"},
      {"rank_host=a.example\n[service]\n", "line 1: \"rank_host\" comes before any [section]"},
      {"\n[service\n", "line 2: section header without ']'"},
      // A misspelt section would drop its settings unseen.
      {"[servce]\nrank_host=a.example\n", "line 1: unknown section [servce]"},
      {"[service]\n[Service]\n", "line 2: unknown section [Service]"},
      {"[window]\nfont = anything\n", "line 1: unknown section [window]"},
      {"[\xE6\x9C\x8D]\n", "line 1: unknown section [\\xE6\\x9C\\x8D]"},
      {"[service]\nrank_host a.example\n",
       "line 2: \"rank_host a.example\" is neither a section, a setting nor a comment"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReasonOf(ParseServiceSettings(c.contents)), c.error);
  }
}

// The batch command's options set the same settings as the file's lines.
TEST(ApplySetting, AsALineOfTheFile) {
  ServiceSettings s;
  ASSERT_TRUE(ApplySetting({"service", "rank_host", "r.example:81"}, s));
  ASSERT_TRUE(ApplySetting({"fetch", "retry_max_time", "60"}, s));
  EXPECT_EQ(s.hosts.rankHost, "r.example:81");
  EXPECT_EQ(s.hosts.keywordHost, KeywordHost);
  EXPECT_EQ(s.fetch.retryMaxTimeSeconds, 60);
  EXPECT_EQ(s.fetch.retries, FetchSettings{}.retries);
  EXPECT_EQ(ReasonOf(ApplySetting({"fetch", "retries", "21"}, s)),
            "\"21\" is not a number from 0 to 20");
  EXPECT_EQ(s.fetch.retries, FetchSettings{}.retries);
  EXPECT_EQ(ReasonOf(ApplySetting({"fetch", "proxies", "a"}, s)),
            "unknown setting \"proxies\" in [fetch]");
  EXPECT_TRUE(IsSetting("store", "path"));
  EXPECT_FALSE(IsSetting("service", "path"));
}

// A folder of its own under the temporary folder, removed with what it holds.
class SettingsFolder : public testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("settings"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& contents) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(SettingsFolder, ReadServiceSettings) {
  const std::string good = Write("good.conf", "[service]\nrank_host=r.example\n");
  const Result<ServiceSettings> read = ReadServiceSettings(good);
  ASSERT_EQ(ReasonOf(read), "");
  EXPECT_EQ(read->hosts.rankHost, "r.example");

  const Result<ServiceSettings> missing = ReadServiceSettings((folder_ / "none.conf").string());
  ASSERT_EQ(ReasonOf(missing), "");
  EXPECT_EQ(missing->hosts.rankHost, RankHost);

  const std::string bad = Write("bad.conf", "[service]\nrank_host=r example\n");
  EXPECT_EQ(ReasonOf(ReadServiceSettings(bad)).rfind(bad + ": line 2: rank_host \"r example\"", 0),
            0u)
      << ReasonOf(ReadServiceSettings(bad));

  EXPECT_EQ(ReasonOf(ReadServiceSettings(folder_.string())), folder_.string() + ": is a folder");

  const std::string large = Write("large.conf", "#" + std::string(1 << 20, 'x'));
  EXPECT_EQ(ReasonOf(ReadServiceSettings(large)), large + ": is larger than 1 MiB");
  const std::string limit = Write("limit.conf", "#" + std::string((1 << 20) - 1, 'x'));
  EXPECT_EQ(ReasonOf(ReadServiceSettings(limit)), "");
}

}  // namespace

namespace {

TEST(ParseServiceSettings, FetchSection) {
  const Result<ServiceSettings> s = ParseServiceSettings(
      "[fetch]\nretries = 5\nretry_max_time=60\nrate = 2.5\nproxy_list = /etc/p.txt\n"
      "[service]\nrank_host = r.example\n[fetch]\nretries = 0\n");
  ASSERT_TRUE(s) << s.reason();
  EXPECT_EQ(s->fetch.retries, 0);  // the later line wins
  EXPECT_EQ(s->fetch.retryMaxTimeSeconds, 60);
  EXPECT_EQ(s->fetch.rate, 2.5);
  EXPECT_EQ(s->proxyList, "/etc/p.txt");
  EXPECT_EQ(s->hosts.rankHost, "r.example");
  EXPECT_EQ(ParseServiceSettings("[service]\n")->fetch.retries, FetchSettings{}.retries);

  static const struct {
    const char* contents;
    const char* error;
  } refused[] = {
      {"[fetch]\nretries = 21\n", "line 2: retries \"21\" is not a number from 0 to 20"},
      {"[fetch]\nretries = -1\n", "line 2: retries \"-1\" is not a number from 0 to 20"},
      {"[fetch]\nretry_max_time = 0\n",
       "line 2: retry_max_time \"0\" is not a number of seconds from 1 to 86400"},
      {"[fetch]\nrate = fast\n",
       "line 2: rate \"fast\" is not a number of requests a second from 0 to 100000 (0: no cap)"},
      {"[fetch]\nproxy_list =\n", "line 2: proxy_list names no file"},
      {"[fetch]\nproxies = a.txt\n", "line 2: unknown setting \"proxies\" in [fetch]"},
  };
  for (const auto& c : refused) {
    const Result<ServiceSettings> bad = ParseServiceSettings(c.contents);
    ASSERT_FALSE(bad) << c.contents;
    EXPECT_EQ(bad.reason(), c.error) << c.contents;
  }
}

// Files the settings name are found beside the settings file, not in the
// folder a program happens to start in.
TEST_F(SettingsFolder, NamedFilesFromTheSettingsFolder) {
  const std::string conf =
      Write("ruziduz.conf", "[fetch]\nproxy_list = proxies.txt\n[store]\npath = seo/h.db\n");
  EXPECT_EQ(ReadServiceSettings(conf)->proxyList, (folder_ / "proxies.txt").string());
  EXPECT_EQ(ReadServiceSettings(conf)->storePath, (folder_ / "seo/h.db").string());
  // An absolute path as the system writes one ("/tmp/p.txt", "C:\\...\\p.txt").
  const std::string elsewhere = (std::filesystem::temp_directory_path() / "p.txt").string();
  const std::string absolute = Write(
      "abs.conf", "[fetch]\nproxy_list = " + elsewhere + "\n[store]\npath = " + elsewhere + "\n");
  EXPECT_EQ(ReadServiceSettings(absolute)->proxyList, elsewhere);
  EXPECT_EQ(ReadServiceSettings(absolute)->storePath, elsewhere);
  const std::string team =
      Write("team.conf", "[store]\npath = postgresql://seo@db.example.com/harvest\n");
  EXPECT_EQ(ReadServiceSettings(team)->storePath, "postgresql://seo@db.example.com/harvest");
  // libpq's key=value pairs, and an address refused later, are no files either.
  for (const std::string address :
       {"host=db.example.com dbname=harvest", "POSTGRESQL://seo@db.example.com/harvest",
        "postgresq://seo@db.example.com/harvest"}) {
    const std::string named = Write("address.conf", "[store]\npath = " + address + "\n");
    EXPECT_EQ(ReadServiceSettings(named)->storePath, address);
  }
  const std::string off = Write("off.conf", "[store]\npath =\n");
  EXPECT_EQ(ReadServiceSettings(off)->storePath, "");
  EXPECT_EQ(ReadServiceSettings(off)->proxyList, std::nullopt);

  // The run's fetch settings take their proxies from the list found so.
  Write("proxies.txt", "http://127.0.0.2:8888\n");
  const Result<FetchSettings> fetch = LoadFetchSettings(*ReadServiceSettings(conf));
  ASSERT_EQ(ReasonOf(fetch), "");
  EXPECT_EQ(fetch->proxies.size(), 1u);
  EXPECT_TRUE(LoadFetchSettings(*ReadServiceSettings(off))->proxies.empty());
  Write("proxies.txt", "proxy host\n");
  EXPECT_EQ(ReasonOf(LoadFetchSettings(*ReadServiceSettings(conf)))
                .rfind("proxy list " + (folder_ / "proxies.txt").string() + ": line 1: ", 0),
            0u);
}

}  // namespace
