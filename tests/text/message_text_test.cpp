// Values in messages: one line of printable ASCII, whatever the bytes.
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

}  // namespace
