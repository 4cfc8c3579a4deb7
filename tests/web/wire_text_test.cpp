// GBK 中文 is D6 D0 CE C4, UTF-8 中文 is E4 B8 AD E6 96 87; the emoji U+1F600
// is F0 9F 98 80 in UTF-8 and 94 39 FC 36 in GB18030; é is E9 in ISO-8859-1
// and A8 A6 in GBK.
#include <gtest/gtest.h>

#include "web/wire_text.h"

namespace {

// Checks which bytes PercentEncodeUrl escapes (space, controls, DEL, quotes, angle brackets,
// non-ASCII), and that it keeps existing %XX sequences, a lone %, reserved marks and the host
// unchanged.
TEST(PercentEncodeUrlTest, Table) {
  static const struct {
    const char* name;
    std::string url;
    std::string expected;
  } cases[] = {
      {"plain address unchanged", "http://rank.example.com/baidu/a.com/",
       "http://rank.example.com/baidu/a.com/"},
      {"non-ASCII path", "http://h/baidu/\xE4\xB8\xAD\xE6\x96\x87/",
       "http://h/baidu/%E4%B8%AD%E6%96%87/"},
      {"non-ASCII query", "http://h/s?q=\xE4\xB8\xAD", "http://h/s?q=%E4%B8%AD"},
      {"space", "http://h/a b", "http://h/a%20b"},
      {"control bytes", "http://h/a\tb\rc\nd\x01", "http://h/a%09b%0Dc%0Ad%01"},
      {"DEL", "http://h/a\x7F", "http://h/a%7F"},
      {"quote and angle brackets", "http://h/\"<x>\"", "http://h/%22%3Cx%3E%22"},
      {"encoded bytes not encoded twice", "http://h/%E4%B8%AD", "http://h/%E4%B8%AD"},
      {"lone percent kept", "http://h/100%", "http://h/100%"},
      {"reserved marks kept", "http://h/p;a=1,b?x=1&y=a+b#f!$'()*[]@:~",
       "http://h/p;a=1,b?x=1&y=a+b#f!$'()*[]@:~"},
      {"host left alone", "http://\xE4\xB8\xAD.cn/a b", "http://\xE4\xB8\xAD.cn/a%20b"},
      {"query right after the host", "http://h?q=a b", "http://h?q=a%20b"},
      {"no path", "http://h", "http://h"},
      {"no scheme", "h/a b", "h/a%20b"},
      {"no scheme, an address in the query", "h/p?to=http://x y", "h/p?to=http://x%20y"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    // The case name goes into the failure message, since the loop has no SCOPED_TRACE.
    EXPECT_EQ(PercentEncodeUrl(c.url), c.expected) << c.name;
  }
}

// expected is optional: nullopt marks input TextToWire must refuse, such as a lead byte with no
// trail byte.
TEST(TextToWireTest, Table) {
  static const struct {
    const char* name;
    Text text;
    std::optional<std::string> expected;
  } cases[] = {
      {"ASCII", "Accept: */*", "Accept: */*"},
      {"GBK", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GB18030 four-byte sequence", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},
      {"empty", "", ""},
      {"dangling lead byte", "ab\xD6", std::nullopt},
      {"lead byte no encoding knows", "\xFF\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    // Comparing optionals also checks that a refusal returns nullopt and not an empty string.
    EXPECT_EQ(TextToWire(c.text), c.expected) << c.name;
  }
}

// WireToText always returns text: bytes that are not UTF-8 take the ISO-8859-1 reading, and zero
// bytes are dropped rather than refused.
TEST(WireToTextTest, Table) {
  static const struct {
    const char* name;
    std::string line;
    Text expected;
  } cases[] = {
      {"ASCII", "Location: /next", "Location: /next"},
      {"UTF-8", "X-Name: \xE4\xB8\xAD\xE6\x96\x87", "X-Name: \xD6\xD0\xCE\xC4"},
      {"outside GBK kept as GB18030", "X-E: \xF0\x9F\x98\x80", "X-E: \x94\x39\xFC\x36"},
      {"not UTF-8 read as ISO-8859-1", "X-L: caf\xE9", "X-L: caf\xA8\xA6"},
      {"tag character kept as GB18030", "X-T: a\xF3\xA0\x80\x81", "X-T: a\xD3\x36\x95\x39"},
      {"private-use character GB18030 lacks read as ISO-8859-1", "X-P: \xEE\x9E\x8D",
       "X-P: \x81\x30\x8A\x36\x81\x30\x84\x30\x81\x30\x82\x33"},
      {"zero byte dropped", std::string("a\0b", 3), "ab"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    // A failure names its case; "zero byte dropped" builds its input with an explicit length of 3
    // so the embedded zero byte is kept.
    EXPECT_EQ(WireToText(c.line), c.expected) << c.name;
  }
}

}  // namespace
