// The tables of the program's own GBK and GB18030 converter
// (text/gb_codec.h), generated from glibc's iconv by
// tools/gb_tables/generate_gb_tables.cpp into gb_tables.cpp. The generator
// checks that glibc fits the shape gb_codec.cpp reads them in.
//
// A two-byte form is a lead byte 0x81-0xFE and a second byte 0x40-0xFE; its
// pair index is (lead - 0x81) * 191 + (second - 0x40). A four-byte form of
// GB18030 is lead, digit, lead, digit (0x81-0xFE, 0x30-0x39); its linear
// index counts such forms from 81 30 81 30 up, the last byte fastest.
#ifndef RUZIDUZ_TEXT_GB_TABLES_H_
#define RUZIDUZ_TEXT_GB_TABLES_H_

#include <cstdint>
#include <span>

namespace gb_tables {

constexpr int kPairTrails = 191;  // second bytes 0x40-0xFE, 0x7F holding nothing
constexpr int kPairCount = 126 * kPairTrails;

// GB18030's code point of each pair, 0 where the pair is no character or
// one beyond U+FFFF (kGb18030WidePairs).
extern const uint16_t kGb18030Pairs[kPairCount];

struct WidePair {
  uint16_t index;
  uint32_t codePoint;
};
// The pairs GB18030 reads as a code point beyond U+FFFF, by index.
extern const std::span<const WidePair> kGb18030WidePairs;

// A run of count pairs from firstIndex that GBK reads otherwise than
// GB18030: as the consecutive code points from firstCodePoint, or, where
// that is 0, as no character (the user-defined areas GBK refuses).
struct PairRun {
  uint16_t firstIndex;
  uint16_t count;
  uint16_t firstCodePoint;
};
extern const std::span<const PairRun> kGbkPairDifferences;

// A byte 0x80-0xFF that is a character of its own (GBK's euro sign 0x80).
struct SingleByte {
  uint8_t byte;
  uint16_t codePoint;
};
extern const std::span<const SingleByte> kGbkSingleBytes;
extern const std::span<const SingleByte> kGb18030SingleBytes;

// count code points from firstCodePoint written as the four-byte forms of
// the consecutive linear indices from firstLinear, below U+10000. The same
// ranges in two orders, for reading and for writing.
struct FourByteRange {
  uint16_t firstCodePoint;
  uint32_t firstLinear;
  uint32_t count;
};
extern const std::span<const FourByteRange> kFourByteByLinear;
extern const std::span<const FourByteRange> kFourByteByCodePoint;

// The linear index of U+10000; U+10000-U+10FFFF follow it one by one.
extern const uint32_t kSupplementaryFirstLinear;

}  // namespace gb_tables

#endif  // RUZIDUZ_TEXT_GB_TABLES_H_
