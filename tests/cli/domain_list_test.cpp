// Reading the domain list: line breaks, the byte-order mark, empty lines,
// the GB18030 form the engine gets, and refused lines.
#include "cli/domain_list.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using Domains = std::vector<Text>;

TEST(ParseDomainList, LinesAsTheWindowTakesThem) {
  static const struct {
    const char* name;
    std::string input;
    Domains domains;
  } cases[] = {
      {"nothing", "", {}},
      {"CR LF", "a.com\r\nb.com\r\n", {"a.com", "b.com"}},
      {"LF, no final break", "a.com\nb.com", {"a.com", "b.com"}},
      {"CR", "a.com\rb.com\r", {"a.com", "b.com"}},
      {"mixed, empty lines skipped", "\r\n\na.com\r\r\n\n\rb.com\n\n", {"a.com", "b.com"}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a.com\n",
       {"a.com"}},
      // Only the first is a mark; the second is U+FEFF, a character of the line.
      {"a second byte-order mark",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\n",
       {"\x84\x31\x95\x33"
        "a"}},
      {"blanks and tabs stay", " a.com \n\t\n", {" a.com ", "\t"}},
      {"Chinese in GBK form", "\xE4\xB8\xAD\xE6\x96\x87.com\n", {"\xD6\xD0\xCE\xC4.com"}},
      {"beyond GBK: GB18030's four-byte form", "\xF0\x9F\x98\x80\n", {"\x94\x39\xFC\x36"}},
      {"U+0000 dropped", "a\0b\n\0\n"s, {"ab"}},
  };
  for (const auto& c : cases) {
    const Result<Domains> list = ParseDomainList(c.input);
    ASSERT_TRUE(list) << c.name << ": " << list.reason();
    EXPECT_EQ(*list, c.domains) << c.name;
  }
}

TEST(ParseDomainList, NotUtf8NamesTheLine) {
  static const struct {
    const char* name;
    std::string input;
    const char* error;
  } cases[] = {
      {"GBK bytes", "a.com\n\xD6\xD0.com\n", "line 2 is not UTF-8"},
      {"lone continuation byte after empty lines", "\n\r\n\x80\n", "line 3 is not UTF-8"},
      {"cut-off sequence at the end", "a\r\nb\r\n\xE4\xB8", "line 3 is not UTF-8"},
      {"overlong form", "\xC0\xAF\n", "line 1 is not UTF-8"},
      {"surrogate", "\xED\xA0\x80\n", "line 1 is not UTF-8"},
      {"CR LF counts as one break", "a\r\nb\r\n\xFF", "line 3 is not UTF-8"},
  };
  for (const auto& c : cases) {
    const Result<Domains> list = ParseDomainList(c.input);
    ASSERT_FALSE(list) << c.name;
    EXPECT_EQ(list.reason(), c.error) << c.name;
  }
}

// A list Windows saved as "ANSI" on a Chinese system is GBK: read whole as
// GBK, each domain the same Text as from the UTF-8 list.
TEST(ParseDomainFile, UsesGbkWhenTheListIsNotUtf8) {
  static const struct {
    const char* name;
    std::string input;
    Domains domains;  // empty with error
    bool readAsGbk;
    const char* error;
  } cases[] = {
      {"UTF-8",
       "a.com\n\xE4\xB8\xAD\xE6\x96\x87.cn\n",
       {"a.com", "\xD6\xD0\xCE\xC4.cn"},
       false,
       ""},
      {"GBK with CR LF",
       "a.com\r\n\xD6\xD0\xCE\xC4.cn\r\n",
       {"a.com", "\xD6\xD0\xCE\xC4.cn"},
       true,
       ""},
      {"ASCII reads as UTF-8", "a.com\n", {"a.com"}, false, ""},
      {"neither",
       "a.com\n\xFF\xFF\n",
       {},
       false,
       "line 2 is not UTF-8, nor GBK: save the list as UTF-8"},
      {"a GBK lead byte cut off",
       "\xD6\xD0\xCE",
       {},
       false,
       "line 1 is not UTF-8, nor GBK: save the list as UTF-8"},
  };
  for (const auto& c : cases) {
    const Result<DomainList> list = ParseDomainFile(c.input);
    if (*c.error) {
      ASSERT_FALSE(list) << c.name;
      EXPECT_EQ(list.reason(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(list) << c.name << ": " << list.reason();
    EXPECT_EQ(list->domains, c.domains) << c.name;
    EXPECT_EQ(list->readAsGbk, c.readAsGbk) << c.name;
  }
}

TEST(DomainUtf8, GivesBackTheLine) {
  for (const std::string line : {"a.com", "\xE4\xB8\xAD\xE6\x96\x87.com", "\xF0\x9F\x98\x80"}) {
    const Result<Domains> list = ParseDomainList(line);
    ASSERT_TRUE(list) << line;
    ASSERT_EQ(list->size(), 1u) << line;
    EXPECT_EQ(DomainUtf8(list->front()), line);
  }
}

}  // namespace
