// ASCII case folding and the case-ignoring comparisons and search built on it.
#include "text/ascii_case.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Only A-Z and a-z change; bytes 0x80-0xFF, which GBK uses as second bytes,
// never do, whatever the C library's locale would say.
TEST(AsciiCaseTest, FoldsTheAsciiLettersAlone) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    EXPECT_EQ(FoldAsciiLower(c), upper ? static_cast<char>(b + 32) : c) << "byte " << b;
    EXPECT_EQ(FoldAsciiUpper(c), lower ? static_cast<char>(b - 32) : c) << "byte " << b;
  }
}

TEST(AsciiCaseTest, ComparesIgnoringCase) {
  static const struct {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool equal;
    bool startsWith;  // a starts with b
  } cases[] = {
      {"same case", "http://", "http://", true, true},
      {"mixed case", "HtTp://", "hTTP://", true, true},
      {"longer text", "HTTP://host", "http://", false, true},
      {"shorter text", "http", "http://", false, false},
      {"letter against a byte 32 apart", "\xC1", "\xE1", false, false},
      {"letter against a non-letter 32 apart", "[", "{", false, false},
      {"both empty", "", "", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.name;
    EXPECT_EQ(StartsWithIgnoringAsciiCase(c.a, c.b), c.startsWith) << c.name;
  }
}

TEST(AsciiCaseTest, FindsTheFirstOccurrenceFromAnOffset) {
  static const struct {
    const char* name;
    std::string_view text;
    std::string_view needle;
    size_t from;
    size_t found;
  } cases[] = {
      {"upper-case occurrence", "a HTTP://x", "http://", 0, 2},
      {"first of several", "http://http://", "HTTP://", 0, 0},
      {"from skips an earlier one", "http://http://", "http://", 1, 7},
      {"anchor before from, occurrence starts before from", "xhttp://", "http://", 2,
       std::string_view::npos},
      {"anchor found where the rest runs past the end", "ab:", "ab:cd", 0, std::string_view::npos},
      {"overlapping candidates", "/po/position/\">", "/position/\">", 0, 3},
      {"letters only", "xxSeOyy", "seo", 0, 2},
      {"at a second byte", "\xB0h\xB0http://", "http://", 0, 3},
      {"bytes 0x80-0xFF compare exactly", "\xC1\xE1", "\xE1", 0, 1},
      {"empty needle", "abc", "", 2, 2},
      {"empty needle at the end", "abc", "", 3, 3},
      {"from past the end", "abc", "", 4, std::string_view::npos},
      {"not there", "http:/ /http//", "http://", 0, std::string_view::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindIgnoringAsciiCase(c.text, c.needle, c.from), c.found) << c.name;
  }
}

// The first occurrence found the plain way: every offset from `from` on,
// both sides folded.
size_t FoldEveryByteAndFind(std::string_view text, std::string_view needle, size_t from) {
  auto fold = [](std::string_view s) {
    std::string folded(s);
    for (char& c : folded) c = FoldAsciiLower(c);
    return folded;
  };
  return fold(text).find(fold(needle), from);
}

// Texts and needles drawn from letters in both cases, the caseless bytes the
// search anchors on (common and rare ones) and bytes 0x80-0xFF.
TEST(AsciiCaseTest, FindAgreesWithFoldingEveryByte) {
  static const char kBytes[] = {'h', 'H', 't', 'T', 'p', 'P', ':', '/', '"', '>', '\xB0', '\xE8'};
  std::mt19937 random(11);
  auto draw = [&](size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = kBytes[random() % sizeof kBytes];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = draw(40);
    const std::string needle = draw(5);
    const size_t from = random() % (text.size() + 2);
    ASSERT_EQ(FindIgnoringAsciiCase(text, needle, from), FoldEveryByteAndFind(text, needle, from))
        << testing::PrintToString(text) << " / " << testing::PrintToString(needle) << " from "
        << from;
  }
}

}  // namespace
