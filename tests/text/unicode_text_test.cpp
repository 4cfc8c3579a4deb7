// A Text's characters in UTF-8 and a UTF-8 line as a Text: the conversions
// the window and the batch command share.
#include "text/unicode_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// These are the bytes ShownUtf8 puts for each byte it cannot turn into a character, as the cases
// below expect.
const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kGrinningFaceUtf8 = "\xF0\x9F\x98\x80";  // U+1F600
const std::string kGrinningFaceGb18030 = "\x94\x39\xFC\x36";

// ShownUtf8 converts GB18030 to UTF-8, GBK's one-byte euro sign included. It puts kReplacement for
// a byte that starts no character, or for a lead byte left dangling at the end. Zero bytes pass
// through, and a bad byte sends only its own line through the character-by-character path.
TEST(ShownUtf8, TheCharactersATextShows) {
  static const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII and GBK", "a\xD6\xD0", "a\xE4\xB8\xAD"},
      {"four-byte GB18030", kGrinningFaceGb18030, kGrinningFaceUtf8},
      {"four-byte beside a bad byte", kGrinningFaceGb18030 + "\xFF",
       kGrinningFaceUtf8 + kReplacement},
      {"GBK's one-byte euro sign",
       "\x80"
       "5",
       "\xE2\x82\xAC"
       "5"},
      {"byte that starts no character",
       "a\xFF"
       "b",
       "a" + kReplacement + "b"},
      {"dangling lead byte", "a\xD6", "a" + kReplacement},
      // Only the line that holds a bad byte goes character by character.
      {"bad line among good ones", "\xD6\xD0\n\xFF\r\n\xD6\xD0",
       "\xE4\xB8\xAD\n" + kReplacement + "\r\n\xE4\xB8\xAD"},
      {"zero bytes pass", "a\0\xD6\xD0\0"s, "a\0\xE4\xB8\xAD\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownUtf8(c.text), c.shown) << c.name;
}

// TextFromUtf8 gives nullopt for stray, cut-off, overlong or surrogate bytes. Otherwise it gives
// GB18030, with the euro sign in its two-byte form rather than GBK's 0x80, and any U+0000 left
// out.
TEST(TextFromUtf8, TheGb18030OfALine) {
  static const struct {
    const char* name;
    std::string utf8;
    std::optional<Text> text;  // nullopt: not UTF-8
  } cases[] = {
      {"empty", "", ""},
      {"ASCII and GBK", "a\xE4\xB8\xAD", "a\xD6\xD0"},
      {"beyond GBK: four bytes", kGrinningFaceUtf8, kGrinningFaceGb18030},
      {"euro sign in GB18030's two-byte form", "\xE2\x82\xAC", "\xA2\xE3"},
      {"U+0000 dropped", "a\0b"s, "ab"},
      {"stray byte", "a\xFF", std::nullopt},
      {"cut-off sequence", "\xE4\xB8", std::nullopt},
      {"overlong form", "\xC0\xAF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFromUtf8(c.utf8), c.text) << c.name;
}

}  // namespace
