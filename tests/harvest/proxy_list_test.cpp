// Proxy lists: the lines accepted, the bad ones named without their
// password, and passwords taken out of any text.
#include "harvest/proxy_list.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProxyList, AcceptedLines) {
  const auto proxies = ParseProxyList(
      "# three proxies\n"
      "http://127.0.0.2:8888\n"
      "\n"
      "  https://user:s3cret@proxy.example.com:3128/  \r\n"
      "http://a%40b:p%3Aw@127.0.0.4:1\n");
  ASSERT_TRUE(proxies) << proxies.reason();
  ASSERT_EQ(proxies->size(), 3u);
  EXPECT_EQ((*proxies)[0].server, "http://127.0.0.2:8888");
  EXPECT_EQ((*proxies)[0].user, "");
  EXPECT_EQ((*proxies)[1].server, "https://proxy.example.com:3128");
  EXPECT_EQ((*proxies)[1].user, "user");
  EXPECT_EQ((*proxies)[1].password, "s3cret");
  EXPECT_EQ((*proxies)[1].Shown(), "https://user:***@proxy.example.com:3128");
  EXPECT_EQ((*proxies)[2].user, "a@b");
  EXPECT_EQ((*proxies)[2].password, "p:w");
}

TEST(ProxyList, AListSavedByNotepadIsReadAsWritten) {
  // A UTF-8 byte-order mark before the first line, CR LF after each.
  const auto proxies =
      ParseProxyList("\xEF\xBB\xBFhttp://127.0.0.2:8888\r\nhttp://127.0.0.3:8888\r\n");
  ASSERT_TRUE(proxies) << proxies.reason();
  ASSERT_EQ(proxies->size(), 2u);
  EXPECT_EQ((*proxies)[0].server, "http://127.0.0.2:8888");
  EXPECT_EQ((*proxies)[1].server, "http://127.0.0.3:8888");
}

TEST(ProxyList, BadLinesNamedWithoutTheirPassword) {
  static const struct {
    const char* contents;
    const char* reason;
  } cases[] = {
      {"", "no proxy in the list"},
      {"# only a comment\n", "no proxy in the list"},
      {"http://127.0.0.2:8888\nftp://u:hunter2@h:1\n",
       "line 2: \"ftp://u:***@h:1\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://u:hunter2@h\n",
       "line 1: \"http://u:***@h\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:0\n", "line 1: \"http://h:0\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:99999\n", "line 1: \"http://h:99999\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h h:80\n", "line 1: \"http://h h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"h:80\n", "line 1: \"h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://u:hun%2@h:80\n",
       "line 1: \"http://u:***@h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://:hunter2@h:80\n",
       "line 1: \"http://:***@h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:80/path\n",
       "line 1: \"http://h:80/path\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:80\x01\n", "line 1: \"http://h:80\\x01\" is not http://[USER:PASSWORD@]HOST:PORT"},
  };
  for (const auto& c : cases) {
    const auto proxies = ParseProxyList(c.contents);
    ASSERT_FALSE(proxies) << c.contents;
    EXPECT_EQ(proxies.reason(), c.reason) << c.contents;
    EXPECT_EQ(proxies.reason().find("hunter2"), std::string::npos) << c.contents;
  }
}

TEST(ProxyList, RedactsPasswords) {
  const auto proxies = ParseProxyList("http://u:hunter2@h:1\nhttp://v:@h:2\n");
  ASSERT_TRUE(proxies);
  EXPECT_EQ(RedactPasswords("407 for u:hunter2 and hunter2hunter2", *proxies),
            "407 for u:*** and ******");
  EXPECT_EQ(RedactPasswords("nothing secret", *proxies), "nothing secret");
}

}  // namespace
