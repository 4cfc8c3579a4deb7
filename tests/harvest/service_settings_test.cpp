// The settings file: host names, the file's form, refused files with the
// line and value they name, and where the file is looked for.
#include "harvest/service_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/result_reason.h"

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
      {"other sections are skipped whole",
       "[window]\nfont = anything at all\n[service]\nkeyword_host=k.example\n[other]\nrank_host=x "
       "y",
       std::nullopt, "k.example"},
      {"section names are exact", "[Service]\nrank_host=a.example\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<ServiceSettings> s = ParseServiceSettings(c.contents);
    ASSERT_EQ(ReasonOf(s), "") << c.name;
    EXPECT_EQ(s->rankHost, c.rankHost) << c.name;
    EXPECT_EQ(s->keywordHost, c.keywordHost) << c.name;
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
      {"[service]\nrank_host a.example\n",
       "line 2: \"rank_host a.example\" is neither a section, a setting nor a comment"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReasonOf(ParseServiceSettings(c.contents)), c.error);
  }
}

TEST(ServiceSettings, AppliesOnlyWhatItSets) {
  const ServiceHosts hosts = ServiceSettings{"r.example:81", std::nullopt}.ApplyTo({});
  EXPECT_EQ(hosts.rankHost, "r.example:81");
  EXPECT_EQ(hosts.keywordHost, KeywordHost);
}

TEST(ServiceSettingsPath, FromTheEnvironment) {
  static const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* path;
  } cases[] = {
      {"XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}},
       "/x/conf/ruziduz/ruziduz.conf"},
      {"HOME", {{"HOME", "/home/u"}}, "/home/u/.config/ruziduz/ruziduz.conf"},
      {"empty XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.config/ruziduz/ruziduz.conf"},
      {"relative XDG_CONFIG_HOME is ignored",
       {{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/u"}},
       "/home/u/.config/ruziduz/ruziduz.conf"},
      {"neither", {}, ""},
  };
  for (const auto& c : cases) {
    const auto getenv = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ServiceSettingsPath(getenv), c.path) << c.name;
  }
}

// A folder of its own under the temporary folder, removed with what it holds.
class SettingsFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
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
  EXPECT_EQ(read->rankHost, "r.example");

  const Result<ServiceSettings> missing = ReadServiceSettings((folder_ / "none.conf").string());
  ASSERT_EQ(ReasonOf(missing), "");
  EXPECT_FALSE(missing->rankHost);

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
  EXPECT_EQ(s->retries, 0);  // the later line wins
  EXPECT_EQ(s->retryMaxTimeSeconds, 60);
  EXPECT_EQ(s->rate, 2.5);
  EXPECT_EQ(s->proxyList, "/etc/p.txt");
  EXPECT_EQ(s->rankHost, "r.example");
  EXPECT_FALSE(ParseServiceSettings("[service]\n")->retries);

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
  const std::string absolute =
      Write("abs.conf", "[fetch]\nproxy_list = /srv/p.txt\n[store]\npath = /srv/h.db\n");
  EXPECT_EQ(ReadServiceSettings(absolute)->proxyList, "/srv/p.txt");
  EXPECT_EQ(ReadServiceSettings(absolute)->storePath, "/srv/h.db");
  const std::string team =
      Write("team.conf", "[store]\npath = postgresql://seo@db.example.com/harvest\n");
  EXPECT_EQ(ReadServiceSettings(team)->storePath, "postgresql://seo@db.example.com/harvest");
  const std::string off = Write("off.conf", "[store]\npath =\n");
  EXPECT_EQ(ReadServiceSettings(off)->storePath, "");
  EXPECT_EQ(ReadServiceSettings(off)->proxyList, std::nullopt);
}

}  // namespace
