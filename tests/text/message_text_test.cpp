// Values in messages: one line of printable ASCII, whatever the bytes; and
// text from outside as a terminal may show it, readable and inert.
#include "text/message_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(MessageText, EscapesWhatDoesNotPrint) {
  static const struct {
    std::string text;
    const char* printable;
    const char* quoted;
  } cases[] = {
      {"a.example", "a.example", "\"a.example\""},
      {"a b", "a b", "\"a b\""},
      {"a\0b"s, "a\\x00b", "\"a\\x00b\""},
      {"a\r\n", "a\\x0D\\x0A", "\"a\\x0D\\x0A\""},
      {"k\xC3\xA9", "k\\xC3\\xA9", "\"k\\xC3\\xA9\""},
      {"say \"hi\"", "say \"hi\"", "\"say \\x22hi\\x22\""},
      {"a\\b", "a\\b", "\"a\\x5Cb\""},
      {"\x7F", "\\x7F", "\"\\x7F\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text), c.printable) << c.quoted;
    EXPECT_EQ(Quoted(c.text), c.quoted) << c.quoted;
  }
}

// 中文 and a character beyond the BMP (U+20000), which must stay readable.
const std::string kZhongWen = "\xE4\xB8\xAD\xE6\x96\x87";
// U+20000 takes four bytes in UTF-8.
const std::string kExtB = "\xF0\xA0\x80\x80";

// TerminalText keeps valid UTF-8 characters, quotes and backslashes. It escapes each byte of C0
// and C1 controls, DEL, stray, cut-off and overlong bytes. MessageValue also cuts after
// kMessageValueCharacters characters and adds the full character count, grouped.
TEST(MessageText, TerminalTextKeepsCharactersAndEscapesControls) {
  // The "257 characters" expected one past this text assumes kMessageValueCharacters is 256.
  static const std::string limit(kMessageValueCharacters, 'a');
  // Three bytes per character, so the cut must count characters: adding 中文 gives 258 characters
  // and cuts at the character boundary.
  static const std::string cjkLimit = [] {
    std::string s;
    for (std::size_t i = 0; i < kMessageValueCharacters; ++i) s += "\xE4\xB8\xAD";
    return s;
  }();
  static const struct {
    const char* name;
    std::string text;
    std::string terminal;  // TerminalText
    std::string message;   // MessageValue
  } cases[] = {
      {"plain domain", "a.example", "a.example", "a.example"},
      {"Chinese stays", kZhongWen + ".cn", kZhongWen + ".cn", kZhongWen + ".cn"},
      {"four-byte character stays", kExtB, kExtB, kExtB},
      {"colour and bell", "ctl\x01\x07\x1b[31m.com", "ctl\\x01\\x07\\x1B[31m.com",
       "ctl\\x01\\x07\\x1B[31m.com"},
      {"zero byte", "a\0b"s, "a\\x00b", "a\\x00b"},
      {"line breaks and TAB", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c", "a\\x0D\\x0Ab\\x09c"},
      {"DEL", "a\x7F", "a\\x7F", "a\\x7F"},
      {"C1 CSI and NEL, each byte",
       "a\xC2\x9B"
       "31m\xC2\x85",
       "a\\xC2\\x9B31m\\xC2\\x85", "a\\xC2\\x9B31m\\xC2\\x85"},
      {"first and last C1", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F", "\\xC2\\x80\\xC2\\x9F"},
      {"after C1: NBSP and e-acute stay", "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9",
       "\xC2\xA0\xC3\xA9"},
      {"stray and cut-off bytes", "a\xFF\xE4\xB8", "a\\xFF\\xE4\\xB8", "a\\xFF\\xE4\\xB8"},
      {"overlong ESC", "\xC0\x9B", "\\xC0\\x9B", "\\xC0\\x9B"},
      {"a real U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"backslash and quotes stay", "a\\\"b", "a\\\"b", "a\\\"b"},
      {"empty", "", "", ""},
      {"exactly the limit: whole", limit, limit, limit},
      {"one past the limit: cut", limit + "b", limit + "b", limit + "... (257 characters)"},
      {"a long line", std::string(100000, 'x'), std::string(100000, 'x'),
       std::string(kMessageValueCharacters, 'x') + "... (100,000 characters)"},
      {"cut between characters, never inside one", cjkLimit + kZhongWen, cjkLimit + kZhongWen,
       cjkLimit + "... (258 characters)"},
      {"controls past the cut are not written", limit + "\x1b[2J", limit + "\\x1B[2J",
       limit + "... (260 characters)"},
  };
  // Each case checks both functions on the same input.
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalText(c.text), c.terminal) << c.name;
    EXPECT_EQ(MessageValue(c.text), c.message) << c.name;
  }
}

}  // namespace
