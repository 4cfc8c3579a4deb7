// Number rendering, encoding conversion and GBK literals: the primitives that
// lean on the C library (number formatting, iconv) or stand in for it (the
// converter's own tables on Windows). These tests run over both converters;
// those of iconv alone are in convert_iconv_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text/gbk_literal.h"
#include "text/text.h"

namespace {

// The cases cover zero, a sign and both int limits.
TEST(NumberToTextTest, Integers) {
  static const struct {
    int value;
    Text expected;
  } cases[] = {
      {0, "0"}, {-12, "-12"}, {1234, "1234"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value), c.expected) << c.value;
}

// At 13 significant digits with trailing zeros dropped, 0.1 + 0.2 gives "0.3". An exponent of 13
// or more switches to exponent form ("1e+13", while 9999999999999 stays whole), and so does one
// below -4 (0.00001 gives "1e-05").
TEST(NumberToTextTest, DoublesRenderAsPercentPoint13g) {
  static const struct {
    double value;
    Text expected;
  } cases[] = {
      {2.0, "2"},
      {10.0, "10"},
      {11.0, "11"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.3333333333333"},
      {9999999999999.0, "9999999999999"},
      {1e13, "1e+13"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
  };
  // The expected text labels the failure, since a double is streamed with other rounding.
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value), c.expected) << c.expected;
}

// UTF-8 for 中文 and its GBK bytes.
const ByteSet kUtf8Chinese = {0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87};
// Two bytes per character in GBK, against three in UTF-8.
const ByteSet kGbkChinese = {0xD6, 0xD0, 0xCE, 0xC4};
// The Unicode tag character U+E0001 in UTF-8 and in GB18030.
const ByteSet kUtf8Tag = {0xF3, 0xA0, 0x80, 0x81};
const ByteSet kGb18030Tag = {0xD3, 0x36, 0x95, 0x39};

// a is taken by value, so the caller's set is left as it was.
ByteSet Concat(ByteSet a, const ByteSet& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConvertEncodingTest, Converts) {
  // Each 'a' becomes 'a' and three zero bytes in UTF-32LE, so 1000 input bytes need 4000 output
  // bytes.
  const ByteSet ascii(1000, 'a');
  ByteSet utf32;
  for (size_t i = 0; i < ascii.size(); ++i) utf32.insert(utf32.end(), {'a', 0x00, 0x00, 0x00});
  static const struct {
    const char* name;
    ByteSet input;
    Text from;
    Text to;
    ByteSet expected;
  } cases[] = {
      {"UTF-8 to GBK", kUtf8Chinese, "UTF-8", "GBK", kGbkChinese},
      {"GBK to UTF-8", kGbkChinese, "GBK", "UTF-8", kUtf8Chinese},
      {"empty input", {}, "UTF-8", "GBK", {}},
      {"zero bytes pass", {'a', 0x00, 'b'}, "UTF-8", "GBK", {'a', 0x00, 'b'}},
      {"emoji to GB18030", {0xF0, 0x9F, 0x98, 0x80}, "UTF-8", "GB18030", {0x94, 0x39, 0xFC, 0x36}},
      {"tag character to GB18030", kUtf8Tag, "utf8", "GB18030", kGb18030Tag},
      {"tag character from GB18030", kGb18030Tag, "GB18030", "UTF-8", kUtf8Tag},
      {"output four times the input grows the space", ascii, "UTF-8", "UTF-32LE", utf32},
      {"euro sign to GBK", {0xE2, 0x82, 0xAC}, "UTF-8", "GBK", {0x80}},
      {"GBK's euro sign", {0x80, 'a'}, "GBK", "UTF-8", {0xE2, 0x82, 0xAC, 'a'}},
      {"bytes as ISO-8859-1 to GB18030", {'a', 0xE9}, "ISO-8859-1", "GB18030", {'a', 0xA8, 0xA6}},
      {"names ignore ASCII case", kUtf8Chinese, "utf-8", "gbk", kGbkChinese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // success starts false, so only the call can make the check pass.
    bool success = false;
    EXPECT_EQ(ConvertEncoding(c.input, c.from, c.to, &success), c.expected);
    EXPECT_TRUE(success);
  }
}

// Every failure gives an empty ByteSet and no partial output, even after 100000 good bytes. Names
// with a suffix or a zero byte are refused, not cut short.
TEST(ConvertEncodingTest, FailsAsAWhole) {
  const ByteSet invalidByte = {0xFF};
  const ByteSet emoji = {0xF0, 0x9F, 0x98, 0x80};
  const ByteSet truncated = {0xE4, 0xB8};
  static const struct {
    const char* name;
    ByteSet input;
    Text from;
    Text to;
  } cases[] = {
      {"invalid byte", Concat(kUtf8Chinese, Concat(invalidByte, kUtf8Chinese)), "UTF-8", "GBK"},
      {"character outside GBK", Concat(kUtf8Chinese, emoji), "UTF-8", "GBK"},
      // iconv alone skips a tag character the target lacks and reports success.
      {"tag character outside GBK", Concat(kUtf8Chinese, kUtf8Tag), "UTF-8", "GBK"},
      {"tag character from GB18030 outside GBK", Concat(kGbkChinese, kGb18030Tag), "GB18030",
       "GBK"},
      {"tag character outside ISO-8859-1", kUtf8Tag, "UTF-8", "ISO-8859-1"},
      {"ends inside a character", Concat(kUtf8Chinese, truncated), "UTF-8", "GBK"},
      {"fault after much good input", Concat(ByteSet(100000, 'a'), invalidByte), "UTF-8", "GBK"},
      {"unknown source name", kUtf8Chinese, "NO-SUCH-CODE", "GBK"},
      {"unknown target name", kUtf8Chinese, "UTF-8", "NO-SUCH-CODE"},
      {"unknown name, empty input", {}, "UTF-8", "NO-SUCH-CODE"},
      {"empty name", kUtf8Chinese, "", "GBK"},
      {"transliteration suffix", Concat(kUtf8Chinese, emoji), "UTF-8", "GBK//TRANSLIT"},
      {"skipping suffix", Concat(kUtf8Chinese, emoji), "UTF-8", "GBK//IGNORE"},
      {"suffix on a plain input", kUtf8Chinese, "UTF-8", "GBK//TRANSLIT"},
      {"name with a zero byte", kUtf8Chinese, "UTF-8", Text("GBK\0X", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // success starts true, so the call must clear it on failure.
    bool success = true;
    EXPECT_EQ(ConvertEncoding(c.input, c.from, c.to, &success), ByteSet());
    EXPECT_FALSE(success);
    // The form without a flag gives the same empty result.
    EXPECT_EQ(ConvertEncoding(c.input, c.from, c.to), ByteSet()) << "without a flag";
  }
}

// The text form converts into a text that may still hold an earlier,
// longer page: what is left of it never shows through.
TEST(ConvertEncodingToTextTest, GivesTheConvertedBytesAsAText) {
  static const struct {
    const char* name;
    ByteSet input;
    Text to;
    bool converted;
    Text expected;
  } cases[] = {
      {"converts", kUtf8Chinese, "GBK", true, "\xD6\xD0\xCE\xC4"},
      {"ends before the first zero byte", {'a', 0x00, 'b'}, "GBK", true, "a"},
      {"empty input", {}, "GBK", true, ""},
      {"invalid input", Concat(kUtf8Chinese, {0xFF}), "GBK", false, ""},
      {"unknown target name", kUtf8Chinese, "NO-SUCH-CODE", false, ""},
  };
  for (const auto& c : cases) {
    // The 1000 'x' bytes stand for an earlier, longer content, which must be gone whether the call
    // succeeds or fails.
    Text text(1000, 'x');
    EXPECT_EQ(ConvertEncodingToText(c.input, "UTF-8", c.to, text), c.converted) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// 提示： ends in a full-width colon, which takes two GBK bytes.
TEST(GbkLiteralTest, ConvertsUtf8Source) {
  EXPECT_EQ(Gbk("中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Gbk("提示："), "\xCC\xE1\xCA\xBE\xA3\xBA");
  EXPECT_EQ(Gbk(""), "");
}

// Both an emoji and a zero byte inside the literal end the process with the same message.
TEST(GbkLiteralDeathTest, StopsOnTextGbkCannotHold) {
  EXPECT_DEATH(Gbk("😀"), "no exact GBK form");
  EXPECT_DEATH(Gbk(std::string_view("a\0b", 3)), "no exact GBK form");
}

}  // namespace
