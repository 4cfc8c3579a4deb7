// The program's own converter (text/gb_codec.h) against glibc's iconv, the
// converter it stands in for on Windows: every one- and two-byte sequence,
// every four-byte GB18030 form (with the bytes around each digit and lead
// range), and every code point, in each direction the program converts; then
// random texts of many characters, valid and not. Same bytes, same failures.
#include "text/gb_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// iconv over a whole input, all or nothing, with the converter opened once.
// A non-empty input that iconv turns into nothing is a tag character it
// skipped, which the program refuses: that counts as a failure.
class Iconv {
 public:
  Iconv(const char* from, const char* to) : converter_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(converter_); }
  std::optional<std::string> operator()(const std::string& input) {
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    buffer_.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = buffer_.data();
    size_t outLeft = buffer_.size();
    if (iconv(converter_, &in, &inLeft, &out, &outLeft) != 0) return std::nullopt;
    if (out == buffer_.data() && !input.empty()) return std::nullopt;
    return std::string(buffer_.data(), out);
  }

 private:
  iconv_t converter_;
  std::string buffer_;
};

struct Direction {
  const char* from;
  const char* to;
  GbEncoding source;
  GbEncoding target;
};

const Direction kUtf8ToGbk = {"UTF-8", "GBK", GbEncoding::kUtf8, GbEncoding::kGbk};
const Direction kGbkToUtf8 = {"GBK", "UTF-8", GbEncoding::kGbk, GbEncoding::kUtf8};
const Direction kUtf8ToGb18030 = {"UTF-8", "GB18030", GbEncoding::kUtf8, GbEncoding::kGb18030};
const Direction kGb18030ToUtf8 = {"GB18030", "UTF-8", GbEncoding::kGb18030, GbEncoding::kUtf8};
const Direction kUtf8ToUtf32 = {"UTF-8", "UTF-32LE", GbEncoding::kUtf8, GbEncoding::kUtf32Le};
const Direction kLatin1ToGb18030 = {"ISO-8859-1", "GB18030", GbEncoding::kLatin1,
                                    GbEncoding::kGb18030};
// The directions the program converts in (page text, wire text, shown text).
const Direction kDirections[] = {kUtf8ToGbk,     kGbkToUtf8,   kUtf8ToGb18030,
                                 kGb18030ToUtf8, kUtf8ToUtf32, kLatin1ToGb18030};

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char b : bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
    hex += ' ';
  }
  return hex;
}

// Compares the two converters on each input; stops at the tenth difference.
class Agreement {
 public:
  explicit Agreement(const Direction& direction)
      : direction_(direction), iconv_(direction.from, direction.to) {}
  void Check(const std::string& input) {
    ++checked_;
    const std::optional<std::string> expected = iconv_(input);
    const bool converted = ConvertWithTables(input, direction_.source, direction_.target, output_);
    if (converted == expected.has_value() && (!converted || output_ == *expected)) return;
    if (++differences_ <= 10) {
      ADD_FAILURE() << direction_.from << " to " << direction_.to << ", input " << Hex(input)
                    << ": iconv " << (expected ? Hex(*expected) : "fails") << ", tables "
                    << (converted ? Hex(output_) : "fail");
    }
  }
  long checked() const { return checked_; }

 private:
  const Direction direction_;
  Iconv iconv_;
  std::string output_;
  long checked_ = 0;
  int differences_ = 0;
};

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) return Bytes({static_cast<int>(cp)});
  if (cp < 0x800)
    return Bytes({static_cast<int>(0xC0 | cp >> 6), static_cast<int>(0x80 | (cp & 0x3F))});
  if (cp < 0x10000) {
    return Bytes({static_cast<int>(0xE0 | cp >> 12), static_cast<int>(0x80 | (cp >> 6 & 0x3F)),
                  static_cast<int>(0x80 | (cp & 0x3F))});
  }
  return Bytes({static_cast<int>(0xF0 | cp >> 18), static_cast<int>(0x80 | (cp >> 12 & 0x3F)),
                static_cast<int>(0x80 | (cp >> 6 & 0x3F)), static_cast<int>(0x80 | (cp & 0x3F))});
}

// Every one- and two-byte sequence, read in each direction.
TEST(GbCodecTest, EveryOneAndTwoByteSequence) {
  for (const Direction& direction : kDirections) {
    Agreement agreement(direction);
    for (int b0 = 0; b0 < 0x100; ++b0) {
      agreement.Check(Bytes({b0}));
      for (int b1 = 0; b1 < 0x100; ++b1) agreement.Check(Bytes({b0, b1}));
    }
    EXPECT_EQ(agreement.checked(), 256 + 65536);
  }
}

// Every four-byte form of GB18030 (lead, digit, lead, digit), with the
// bytes just outside each range in third and fourth place, both ways.
TEST(GbCodecTest, EveryGb18030FourByteForm) {
  std::vector<int> thirds = {0x00, 0x30, 0x39, 0x7F, 0x80, 0xFF};
  for (int b = 0x81; b <= 0xFE; ++b) thirds.push_back(b);
  std::vector<int> fourths = {0x00, 0x2F, 0x3A, 0x80, 0xFF};
  for (int b = 0x30; b <= 0x39; ++b) fourths.push_back(b);
  Agreement reading(kGb18030ToUtf8);
  for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
    for (int b1 = 0x30; b1 <= 0x39; ++b1) {
      for (int b2 : thirds) {
        reading.Check(Bytes({b0, b1, b2}));
        for (int b3 : fourths) reading.Check(Bytes({b0, b1, b2, b3}));
      }
    }
  }
}

// Every code point, written in each encoding the program writes; and the
// UTF-8 reader's refusals: surrogates, overlong forms, beyond U+10FFFF.
TEST(GbCodecTest, EveryCodePoint) {
  for (const Direction& direction : {kUtf8ToGbk, kUtf8ToGb18030, kUtf8ToUtf32}) {
    Agreement agreement(direction);
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) agreement.Check(Utf8(cp));
    for (uint32_t cp = 0x110000; cp < 0x140000; cp += 0x1001) agreement.Check(Utf8(cp));
  }
}

// Three- and four-byte UTF-8 shapes: every lead byte 0xE0-0xFF with every
// second byte and the bytes around the continuation range after it.
TEST(GbCodecTest, Utf8ThreeAndFourByteShapes) {
  static const int kAround[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  Agreement agreement(kUtf8ToUtf32);
  for (int b0 = 0xE0; b0 <= 0xFF; ++b0) {
    for (int b1 = 0; b1 < 0x100; ++b1) {
      for (int b2 : kAround) {
        agreement.Check(Bytes({b0, b1, b2}));
        for (int b3 : kAround) agreement.Check(Bytes({b0, b1, b2, b3}));
      }
    }
  }
}

// Texts of many characters, valid ones mostly: ASCII runs long and short,
// characters of every width, the euro sign, a user-defined GBK code, bytes
// that start nothing, and characters cut off at the end.
TEST(GbCodecTest, RandomTexts) {
  static const std::string kUtf8Pieces[] = {
      "a",
      "<a href=\"http://keyword.example.com/x/\">",
      "\xE4\xB8\xAD",
      "\xC2\xB7",
      std::string("\0", 1),
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\xEE\x80\x80",
      "\xFF",
      "\xE4\xB8",
      "\x80",
  };
  static const std::string kGbPieces[] = {
      "a",
      "<li>seo</li>\r\n",
      "\xD6\xD0",
      "\x80",
      "\x81\x30\x81\x30",
      "\x94\x39\xFC\x36",
      "\xAA\xA1",
      "\xFE\x51",
      "\xA1\xA1",
      "\xFF",
      "\x81",
      "\x81\x30",
  };
  std::mt19937 random(11);
  for (const Direction& direction : kDirections) {
    const bool fromUtf8 = direction.source == GbEncoding::kUtf8;
    const auto& pieces = fromUtf8 ? kUtf8Pieces : kGbPieces;
    const size_t count = fromUtf8 ? std::size(kUtf8Pieces) : std::size(kGbPieces);
    Agreement agreement(direction);
    for (int round = 0; round < 20000; ++round) {
      std::string input;
      for (int n = random() % 12; n > 0; --n) {
        // Faulty pieces (the last three) rarely, so that many texts convert.
        const size_t piece = random() % 8 ? random() % (count - 3) : random() % count;
        input += pieces[piece];
      }
      agreement.Check(input);
    }
  }
}

}  // namespace
