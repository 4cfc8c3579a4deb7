// ConvertEncoding through iconv, where iconv is (Linux): what iconv alone
// offers, and the way the iconv converter splits UTF-8 to GBK into pieces.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <random>

#include "text/text.h"

namespace {

// Any encoding iconv knows converts: ISO-2022-JP ends with an escape back to
// ASCII that the converter writes only when flushed.
TEST(ConvertEncodingIconvTest, WritesTheClosingShiftSequence) {
  bool success = false;
  EXPECT_EQ(ConvertEncoding({0xE6, 0x97, 0xA5}, "UTF-8", "ISO-2022-JP", &success),
            (ByteSet{0x1B, 0x24, 0x42, 0x46, 0x7C, 0x1B, 0x28, 0x42}));
  EXPECT_TRUE(success);
}

// One iconv call over the whole input, all or nothing: the plain way.
std::optional<ByteSet> Utf8ToGbkInOneCall(const ByteSet& input) {
  const iconv_t converter = iconv_open("GBK", "UTF-8");
  ByteSet output(input.size() + 16);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(input.data()));
  char* out = reinterpret_cast<char*>(output.data());
  size_t inLeft = input.size();
  size_t outLeft = output.size();
  const size_t status = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (status != 0) return std::nullopt;
  output.resize(output.size() - outLeft);
  return output;
}

// UTF-8 to GBK goes to iconv piece by piece, long ASCII runs copied as they
// stand. On inputs of ASCII runs around the shortest copied length, between
// characters of two and three bytes, zero bytes and the faults (an invalid
// byte, a stray second byte, a sequence cut short by ASCII or by the end, a
// character GBK lacks), the result is that of one call over the whole input.
TEST(ConvertEncodingIconvTest, Utf8ToGbkAgreesWithOneCallOverTheWholeInput) {
  static const ByteSet kPieces[] = {
      {0xE4, 0xB8, 0xAD},        // 中
      {0xC2, 0xB7},              // middle dot, A1 A4 in GBK
      {0x00},                    //
      {0xFF},                    // never in UTF-8
      {0x80},                    // a second byte alone
      {0xE4, 0xB8},              // cut short
      {0xF0, 0x9F, 0x98, 0x80},  // an emoji: no GBK form
  };
  std::mt19937 random(3);
  int converted = 0;
  for (int round = 0; round < 3000; ++round) {
    ByteSet input;
    for (int pieces = random() % 8; pieces > 0; --pieces) {
      if (random() % 2) {
        input.insert(input.end(), random() % 40, static_cast<unsigned char>('a' + random() % 26));
      } else {
        // Faults rarely, so that many inputs convert.
        const size_t piece = random() % 10 < 8 ? random() % 3 : 3 + random() % 4;
        input.insert(input.end(), kPieces[piece].begin(), kPieces[piece].end());
      }
    }
    const std::optional<ByteSet> expected = Utf8ToGbkInOneCall(input);
    bool success = false;
    ASSERT_EQ(ConvertEncoding(input, "UTF-8", "GBK", &success), expected.value_or(ByteSet()))
        << testing::PrintToString(input);
    ASSERT_EQ(success, expected.has_value()) << testing::PrintToString(input);
    converted += success;
  }
  EXPECT_GT(converted, 1000) << "too few inputs converted to show the copied runs";
}

}  // namespace
