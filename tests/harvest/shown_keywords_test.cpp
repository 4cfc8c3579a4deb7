// The characters the window shows for harvested keywords, the one form in
// which keywords are written out and compared.
#include "harvest/shown_keywords.h"

#include <gtest/gtest.h>

namespace {

// 中文 in GBK and UTF-8.
const Text kZhongWenGbk = "\xD6\xD0\xCE\xC4";
const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

TEST(ShownKeywords, TheCharactersTheWindowShows) {
  static const struct {
    const char* name;
    TextArray keywords;
    std::vector<std::string> shown;
  } cases[] = {
      {"none", {}, {}},
      {"ASCII and GBK", {"seo", kZhongWenGbk + "abc"}, {"seo", kZhongWenUtf8 + "abc"}},
      {"empty keyword kept", {"", "a"}, {"", "a"}},
      // GB18030 lacks GBK's one-byte euro sign; only the keyword that holds
      // it goes character by character, and the others stay exact.
      {"euro sign",
       {kZhongWenGbk,
        "\x80"
        "5"},
       {kZhongWenUtf8,
        "\xE2\x82\xAC"
        "5"}},
      {"byte that starts no character",
       {"a\xFF"
        "b",
        kZhongWenGbk},
       {"a\xEF\xBF\xBD"
        "b",
        kZhongWenUtf8}},
      {"dangling lead byte", {"a\xD6"}, {"a\xEF\xBF\xBD"}},
      // A four-byte GB18030 character next to a bad byte is still one
      // character, as the window shows it, not two replacement characters.
      {"four-byte character beside a bad byte",
       {"\x94\x39\xFC\x36\xFF"},
       {"\xF0\x9F\x98\x80\xEF\xBF\xBD"}},
      {"line breaks: CR LF, CR, LF each one LF", {"a\r\nb\rc\nd\r\r\ne"}, {"a\nb\nc\nd\n\ne"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownKeywords(c.keywords), c.shown) << c.name;
    // The store's form of the same page: each keyword ended by a zero byte,
    // and whatever follows the last one is no keyword.
    Text joined;
    for (const Text& keyword : c.keywords) joined += keyword + '\0';
    EXPECT_EQ(ShownJoinedKeywords(joined), c.shown) << c.name << ", joined";
    EXPECT_EQ(ShownJoinedKeywords(joined + "\xD6\xD0x"), c.shown) << c.name << ", joined, tail";
  }
}

// The store's form: each keyword followed by a zero byte, and back; an
// unended tail is no keyword.
TEST(PackedKeywords, ZeroByteAfterEach) {
  static const struct {
    const char* name;
    std::string packed;
    TextArray keywords;
  } cases[] = {
      {"none", "", {}},
      {"one", std::string("seo\0", 4), {"seo"}},
      {"an empty keyword keeps its place", std::string("a\0\0b\0", 5), {"a", "", "b"}},
      {"GBK bytes", kZhongWenGbk + std::string(1, '\0'), {kZhongWenGbk}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackKeywords(c.keywords), c.packed) << c.name;
    EXPECT_EQ(UnpackKeywords(c.packed), c.keywords) << c.name;
  }
  EXPECT_EQ(UnpackKeywords(std::string("a\0tail", 6)), TextArray{"a"});
}

}  // namespace
