#include "text/gb_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/gb_tables.h"
#include "text/output_space.h"

namespace {

using gb_tables::FourByteRange;
using gb_tables::kPairTrails;

constexpr uint8_t kFirstLead = 0x81;
constexpr uint8_t kLastLead = 0xFE;
constexpr uint8_t kFirstTrail = 0x40;
constexpr uint8_t kLastTrail = 0xFE;
constexpr size_t kWidestCharacter = 4;  // bytes any encoding here writes for one character

uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }
bool IsLead(uint8_t b) { return b >= kFirstLead && b <= kLastLead; }
bool IsDigit(uint8_t b) { return b >= 0x30 && b <= 0x39; }
size_t PairIndex(uint8_t lead, uint8_t trail) {
  return static_cast<size_t>(lead - kFirstLead) * kPairTrails + (trail - kFirstTrail);
}

// The tables built from the generated ones on first use: GBK's reading of
// each pair, and the one- or two-byte code each encoding writes for a code
// point below U+10000 (0: none; below 0x100: one byte; else lead << 8 | trail).
struct Tables {
  std::vector<uint16_t> gbkPairs;
  std::vector<uint16_t> gbkCodes;
  std::vector<uint16_t> gb18030Codes;
};

// Writing is reading backwards: the first pair that reads as a code point
// is its code, and a single byte comes before every pair (GBK writes the
// euro sign 0x80, not A2 E3). The generator checked this against glibc for
// every code point.
std::vector<uint16_t> Codes(const std::vector<uint16_t>& pairs,
                            std::span<const gb_tables::SingleByte> singleBytes) {
  std::vector<uint16_t> codes(0x10000, 0);
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const uint16_t cp = pairs[PairIndex(lead, trail)];
      if (cp != 0 && codes[cp] == 0) codes[cp] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  for (const auto& single : singleBytes) codes[single.codePoint] = single.byte;
  return codes;
}

Tables BuildTables() {
  const std::vector<uint16_t> gb18030Pairs(std::begin(gb_tables::kGb18030Pairs),
                                           std::end(gb_tables::kGb18030Pairs));
  std::vector<uint16_t> gbkPairs = gb18030Pairs;
  for (const auto& run : gb_tables::kGbkPairDifferences) {
    for (uint16_t i = 0; i < run.count; ++i) {
      gbkPairs[run.firstIndex + i] =
          run.firstCodePoint == 0 ? 0 : static_cast<uint16_t>(run.firstCodePoint + i);
    }
  }
  Tables tables;
  tables.gbkCodes = Codes(gbkPairs, gb_tables::kGbkSingleBytes);
  tables.gb18030Codes = Codes(gb18030Pairs, gb_tables::kGb18030SingleBytes);
  tables.gbkPairs = std::move(gbkPairs);
  return tables;
}

const Tables& GetTables() {
  static const Tables tables = BuildTables();
  return tables;
}

// Readers: each gives the width of the character at p of bytes and its code
// point, or 0 when no character starts there (an invalid or cut-off one).

size_t ReadUtf8(std::string_view bytes, size_t p, uint32_t& cp) {
  const size_t left = bytes.size() - p;
  const uint8_t b0 = At(bytes, p);
  const auto follows = [&](size_t i) { return i < left && (At(bytes, p + i) & 0xC0) == 0x80; };
  const auto low = [&](size_t i) { return static_cast<uint32_t>(At(bytes, p + i) & 0x3F); };
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && follows(1)) {
    cp = (b0 & 0x1Fu) << 6 | low(1);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && follows(1) && follows(2)) {
    cp = (b0 & 0x0Fu) << 12 | low(1) << 6 | low(2);
    // Overlong forms and surrogates are no UTF-8.
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && follows(1) && follows(2) && follows(3)) {
    cp = (b0 & 0x07u) << 18 | low(1) << 12 | low(2) << 6 | low(3);
    return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

size_t ReadSingleByte(uint8_t b, std::span<const gb_tables::SingleByte> singleBytes, uint32_t& cp) {
  for (const auto& single : singleBytes) {
    if (single.byte == b) {
      cp = single.codePoint;
      return 1;
    }
  }
  return 0;
}

size_t ReadGbk(const Tables& tables, std::string_view bytes, size_t p, uint32_t& cp) {
  const uint8_t b0 = At(bytes, p);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if (!IsLead(b0)) return ReadSingleByte(b0, gb_tables::kGbkSingleBytes, cp);
  if (bytes.size() - p < 2) return 0;
  const uint8_t b1 = At(bytes, p + 1);
  if (b1 < kFirstTrail || b1 > kLastTrail) return 0;
  cp = tables.gbkPairs[PairIndex(b0, b1)];
  return cp != 0 ? 2 : 0;
}

// The code point of a four-byte form's linear index, or 0 for none.
uint32_t FourByteCodePoint(uint32_t linear) {
  if (linear >= gb_tables::kSupplementaryFirstLinear &&
      linear - gb_tables::kSupplementaryFirstLinear < 0x100000) {
    return 0x10000 + (linear - gb_tables::kSupplementaryFirstLinear);
  }
  const auto& ranges = gb_tables::kFourByteByLinear;
  auto after =
      std::upper_bound(ranges.begin(), ranges.end(), linear,
                       [](uint32_t l, const FourByteRange& r) { return l < r.firstLinear; });
  if (after == ranges.begin()) return 0;
  const FourByteRange& range = *(after - 1);
  return linear - range.firstLinear < range.count
             ? range.firstCodePoint + (linear - range.firstLinear)
             : 0;
}

size_t ReadGb18030(std::string_view bytes, size_t p, uint32_t& cp) {
  const uint8_t b0 = At(bytes, p);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if (!IsLead(b0)) return ReadSingleByte(b0, gb_tables::kGb18030SingleBytes, cp);
  const size_t left = bytes.size() - p;
  if (left < 2) return 0;
  const uint8_t b1 = At(bytes, p + 1);
  if (IsDigit(b1)) {
    if (left < 4 || !IsLead(At(bytes, p + 2)) || !IsDigit(At(bytes, p + 3))) return 0;
    const uint32_t linear = ((b0 - kFirstLead) * 10u + (b1 - 0x30u)) * 1260u +
                            (At(bytes, p + 2) - kFirstLead) * 10u + (At(bytes, p + 3) - 0x30u);
    cp = FourByteCodePoint(linear);
    return cp != 0 ? 4 : 0;
  }
  if (b1 < kFirstTrail || b1 > kLastTrail) return 0;
  const size_t index = PairIndex(b0, b1);
  cp = gb_tables::kGb18030Pairs[index];
  if (cp != 0) return 2;
  for (const auto& wide : gb_tables::kGb18030WidePairs) {
    if (wide.index == index) {
      cp = wide.codePoint;
      return 2;
    }
  }
  return 0;
}

// Writers: each writes the code point at out, which has kWidestCharacter
// bytes free, and gives the bytes written, or 0 when the encoding lacks it.

size_t WriteUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | cp >> 6);
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | cp >> 12);
    out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | cp >> 18);
  out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

size_t WriteUtf32Le(uint32_t cp, char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(cp >> (8 * i) & 0xFF);
  return 4;
}

// Writes a one- or two-byte code from the Tables.
size_t WriteCode(uint16_t code, char* out) {
  if (code < 0x100) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

size_t WriteGbk(const Tables& tables, uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  // GBK holds nothing beyond U+FFFF, the tag characters included.
  if (cp > 0xFFFF || tables.gbkCodes[cp] == 0) return 0;
  return WriteCode(tables.gbkCodes[cp], out);
}

size_t WriteFourBytes(uint32_t linear, char* out) {
  out[0] = static_cast<char>(kFirstLead + linear / 12600);
  out[1] = static_cast<char>(0x30 + linear / 1260 % 10);
  out[2] = static_cast<char>(kFirstLead + linear / 10 % 126);
  out[3] = static_cast<char>(0x30 + linear % 10);
  return 4;
}

size_t WriteGb18030(const Tables& tables, uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp > 0xFFFF) {
    for (const auto& wide : gb_tables::kGb18030WidePairs) {
      if (wide.codePoint == cp) {
        const size_t lead = kFirstLead + wide.index / kPairTrails;
        return WriteCode(
            static_cast<uint16_t>(lead << 8 | (kFirstTrail + wide.index % kPairTrails)), out);
      }
    }
    return WriteFourBytes(gb_tables::kSupplementaryFirstLinear + (cp - 0x10000), out);
  }
  if (tables.gb18030Codes[cp] != 0) return WriteCode(tables.gb18030Codes[cp], out);
  const auto& ranges = gb_tables::kFourByteByCodePoint;
  auto after =
      std::upper_bound(ranges.begin(), ranges.end(), cp,
                       [](uint32_t c, const FourByteRange& r) { return c < r.firstCodePoint; });
  if (after == ranges.begin()) return 0;
  const FourByteRange& range = *(after - 1);
  if (cp - range.firstCodePoint >= range.count) return 0;
  return WriteFourBytes(range.firstLinear + (cp - range.firstCodePoint), out);
}

size_t Read(GbEncoding from, const Tables& tables, std::string_view bytes, size_t p, uint32_t& cp) {
  switch (from) {
    case GbEncoding::kUtf8:
      return ReadUtf8(bytes, p, cp);
    case GbEncoding::kGbk:
      return ReadGbk(tables, bytes, p, cp);
    case GbEncoding::kGb18030:
      return ReadGb18030(bytes, p, cp);
    case GbEncoding::kLatin1:
      cp = At(bytes, p);
      return 1;
    case GbEncoding::kUtf32Le:
      break;
  }
  return 0;
}

size_t Write(GbEncoding to, const Tables& tables, uint32_t cp, char* out) {
  switch (to) {
    case GbEncoding::kUtf8:
      return WriteUtf8(cp, out);
    case GbEncoding::kGbk:
      return WriteGbk(tables, cp, out);
    case GbEncoding::kGb18030:
      return WriteGb18030(tables, cp, out);
    case GbEncoding::kUtf32Le:
      return WriteUtf32Le(cp, out);
    case GbEncoding::kLatin1:
      break;
  }
  return 0;
}

constexpr size_t kWord = sizeof(uint64_t);

// The end of the run of bytes 0x00-0x7F that starts at p, looked at a word
// at a time: a ranking page is mostly ASCII markup.
size_t AsciiRunEnd(std::string_view bytes, size_t p) {
  for (uint64_t word; bytes.size() - p >= kWord; p += kWord) {
    std::memcpy(&word, bytes.data() + p, kWord);
    if ((word & 0x8080808080808080) != 0) break;
  }
  while (p < bytes.size() && At(bytes, p) < 0x80) ++p;
  return p;
}

// The conversion loop for one pair of encodings, known at compile time so
// that each pair gets a loop of its own with its reader and writer inlined.
// Every encoding read here keeps the bytes 0x00-0x7F as the characters
// U+0000-U+007F, and every one written but UTF-32LE does too, so runs of
// them are copied as they stand.
template <GbEncoding From, GbEncoding To, class Buffer>
bool ConvertLoop(std::string_view bytes, const Tables& tables, OutputSpace<Buffer>& space) {
  size_t p = 0;
  while (p < bytes.size()) {
    if (To != GbEncoding::kUtf32Le && At(bytes, p) < 0x80) {
      const size_t end = AsciiRunEnd(bytes, p);
      if (!space.Reserve(end - p)) return false;
      std::memcpy(space.Free(), bytes.data() + p, end - p);
      space.Fill(end - p);
      p = end;
      continue;
    }
    uint32_t cp = 0;
    const size_t width = Read(From, tables, bytes, p, cp);
    if (width == 0 || !space.Reserve(kWidestCharacter)) return false;
    const size_t written = Write(To, tables, cp, space.Free());
    if (written == 0) return false;
    space.Fill(written);
    p += width;
  }
  return true;
}

template <GbEncoding From, class Buffer>
bool ConvertFrom(GbEncoding to, std::string_view bytes, const Tables& tables,
                 OutputSpace<Buffer>& space) {
  switch (to) {
    case GbEncoding::kUtf8:
      return ConvertLoop<From, GbEncoding::kUtf8>(bytes, tables, space);
    case GbEncoding::kGbk:
      return ConvertLoop<From, GbEncoding::kGbk>(bytes, tables, space);
    case GbEncoding::kGb18030:
      return ConvertLoop<From, GbEncoding::kGb18030>(bytes, tables, space);
    case GbEncoding::kUtf32Le:
      return ConvertLoop<From, GbEncoding::kUtf32Le>(bytes, tables, space);
    case GbEncoding::kLatin1:
      break;  // not written
  }
  return false;
}

}  // namespace

template <class Buffer>
bool ConvertWithTables(std::string_view input, GbEncoding from, GbEncoding to, Buffer& output) {
  const Tables& tables = GetTables();
  OutputSpace<Buffer> space(output, input.size());
  bool converted = false;
  switch (from) {
    case GbEncoding::kUtf8:
      converted = ConvertFrom<GbEncoding::kUtf8>(to, input, tables, space);
      break;
    case GbEncoding::kGbk:
      converted = ConvertFrom<GbEncoding::kGbk>(to, input, tables, space);
      break;
    case GbEncoding::kGb18030:
      converted = ConvertFrom<GbEncoding::kGb18030>(to, input, tables, space);
      break;
    case GbEncoding::kLatin1:
      converted = ConvertFrom<GbEncoding::kLatin1>(to, input, tables, space);
      break;
    case GbEncoding::kUtf32Le:
      break;  // not read
  }
  if (converted) space.Close();
  return converted;
}

template bool ConvertWithTables(std::string_view, GbEncoding, GbEncoding,
                                std::vector<unsigned char>&);
template bool ConvertWithTables(std::string_view, GbEncoding, GbEncoding, std::string&);
