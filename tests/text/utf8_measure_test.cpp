// UTF-8 measured for screens and spreadsheet columns.
#include "text/utf8_measure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wide characters, which cover CJK, full-width, Hangul and emoji, count two columns, and others
// count one. Bytes that form no valid sequence count one each, so a cut-off three-byte sequence
// counts 2.
TEST(DisplayColumns, WideCharactersTakeTwo) {
  static const struct {
    const char* name;
    std::string text;
    std::size_t columns;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII", "seo", 3},
      {"CJK between ASCII",
       "a\xE4\xB8\xAD"
       "b",
       4},                                       // a中b
      {"full-width letter", "\xEF\xBC\xA1", 2},  // Ａ
      {"Hangul", "\xEA\xB0\x80", 2},             // 가
      {"emoji", "\xF0\x9F\x98\x80", 2},          // 😀
      {"Latin with accent", "caf\xC3\xA9", 4},   // café
      {"a stray byte counts one",
       "a\xFF"
       "b",
       3},
      {"a cut-off sequence, byte by byte", "\xE4\xB8", 2},
      {"an overlong form, byte by byte", "\xC0\xAF", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.name;
}

// NextUtf8Character decodes the character at a byte offset and gives its code and length. A
// surrogate or a lone continuation byte gives kReplacementCharacter with length 1, so a walk moves
// on by one byte.
TEST(NextUtf8Character, LengthsAndReplacement) {
  EXPECT_EQ(NextUtf8Character("\xE4\xB8\xAD", 0).code, U'\u4E2D');
  EXPECT_EQ(NextUtf8Character("\xE4\xB8\xAD", 0).length, 3u);
  EXPECT_EQ(NextUtf8Character("\xED\xA0\x80", 0).code, kReplacementCharacter);  // a surrogate
  EXPECT_EQ(NextUtf8Character("\xED\xA0\x80", 0).length, 1u);
  EXPECT_EQ(NextUtf8Character("a\x80", 1).code, kReplacementCharacter);
}

}  // namespace
