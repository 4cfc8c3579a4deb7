// Writes text/gb_tables.cpp, the tables of the program's own GBK and GB18030
// converter (text/gb_codec.h), from this machine's glibc iconv: the same
// converter the program uses on Linux. Run it once, when glibc's tables
// change, and commit the output:
//
//   g++ -std=c++20 -O2 tools/gb_tables/generate_gb_tables.cpp -o /tmp/generate_gb_tables
//   /tmp/generate_gb_tables > text/gb_tables.cpp && clang-format -i text/gb_tables.cpp
//
// The converter's shape (which bytes lead, which bytes follow, where the
// four-byte forms run) is written in text/gb_codec.cpp; this program asks
// iconv about every one-, two- and four-byte sequence and every code point,
// stops with a message where glibc does not fit that shape, and writes the
// rest down: GB18030's two-byte table, where GBK differs from it, the single
// bytes above 0x7F that are characters, and the four-byte ranges of the Basic
// Multilingual Plane. Writing is the reading read backwards, which this
// program checks for every code point.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;   // lead bytes 0x81-0xFE
constexpr int kTrails = 0xFE - 0x40 + 1;  // second bytes 0x40-0xFE (0x7F is none)
constexpr uint32_t kFourByteCount = 126u * 10 * 126 * 10;

[[noreturn]] void Stop(const std::string& why) {
  std::fprintf(stderr, "generate_gb_tables: %s\n", why.c_str());
  std::exit(1);
}

// One iconv conversion of a whole input: the output, or nullopt when iconv
// refuses it (EILSEQ, EINVAL) or, going to GBK, skips it and writes nothing.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) Stop(std::string("iconv_open ") + from + " -> " + to);
  }
  std::optional<std::string> operator()(const std::string& input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[64];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* o = out;
    size_t outLeft = sizeof out;
    const size_t status = iconv(cd_, &in, &inLeft, &o, &outLeft);
    if (status != 0 || inLeft != 0) return std::nullopt;
    if (o == out && !input.empty()) return std::nullopt;  // skipped: refused by the program
    return std::string(out, o);
  }

 private:
  iconv_t cd_;
};

// The one code point of a UTF-32LE output, or nullopt when it is not exactly one.
std::optional<uint32_t> OneCodePoint(const std::optional<std::string>& utf32) {
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  const auto b = [&](int i) {
    return static_cast<uint32_t>(static_cast<unsigned char>((*utf32)[i]));
  };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

uint32_t Linear(const std::string& four) {
  const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(four[i])); };
  return ((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 1260 + (b(2) - 0x81) * 10 + (b(3) - 0x30);
}

std::string FourBytes(uint32_t linear) {
  return Bytes({static_cast<int>(0x81 + linear / 12600),
                static_cast<int>(0x30 + linear / 1260 % 10),
                static_cast<int>(0x81 + linear / 10 % 126), static_cast<int>(0x30 + linear % 10)});
}

struct Range {
  uint32_t firstCodePoint;
  uint32_t firstLinear;
  uint32_t count;
  bool operator==(const Range&) const = default;
};

// Adds a (code point, linear index) pair to ranges in which both rise by one.
void AddToRanges(std::vector<Range>& ranges, uint32_t cp, uint32_t linear) {
  if (!ranges.empty()) {
    Range& last = ranges.back();
    if (last.firstCodePoint + last.count == cp && last.firstLinear + last.count == linear) {
      ++last.count;
      return;
    }
  }
  ranges.push_back({cp, linear, 1});
}

// Everything the tables hold for one of the two encodings.
struct Encoding {
  std::vector<uint16_t> pairs = std::vector<uint16_t>(kLeads * kTrails, 0);
  std::map<int, uint16_t> singleBytes;  // bytes 0x80-0xFF that are characters
  std::map<int, uint32_t> widePairs;    // pairs read as a code point above U+FFFF
};

int PairIndex(int lead, int trail) { return (lead - 0x81) * kTrails + (trail - 0x40); }

// Reads the one- and two-byte forms of an encoding from iconv.
Encoding ReadShortForms(const char* name) {
  Converter decode("UTF-32LE", name);
  Encoding e;
  for (int b = 0; b < 0x100; ++b) {
    const auto cp = OneCodePoint(decode(Bytes({b})));
    if (b == 0) continue;  // the zero byte converts to itself (checked below with the others)
    if (b < 0x80) {
      if (cp != static_cast<uint32_t>(b)) Stop(std::string(name) + ": an ASCII byte is not itself");
    } else if (b >= 0x81 && b <= 0xFE) {
      if (cp) Stop(std::string(name) + ": a lead byte is a character alone");
    } else if (cp) {
      if (*cp > 0xFFFF) Stop("single byte outside the BMP");
      e.singleBytes[b] = static_cast<uint16_t>(*cp);
    }
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const auto cp = OneCodePoint(decode(Bytes({lead, trail})));
      const bool inTable = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
      if (!inTable) {
        // Outside the table only a digit may follow, as the start of a
        // four-byte form, which two bytes alone do not complete.
        if (cp) Stop(std::string(name) + ": a pair outside the table is a character");
        continue;
      }
      if (!cp) continue;
      if (*cp == 0) Stop(std::string(name) + ": a pair read as U+0000");
      if (*cp > 0xFFFF) {
        e.widePairs[PairIndex(lead, trail)] = *cp;
      } else {
        e.pairs[PairIndex(lead, trail)] = static_cast<uint16_t>(*cp);
      }
    }
  }
  return e;
}

// The one- and two-byte code of each BMP code point as the converter derives
// it: the pair table read backwards, the first pair winning, then the single
// bytes. 0 where there is none.
std::vector<uint16_t> DerivedCodes(const Encoding& e) {
  std::vector<uint16_t> codes(0x10000, 0);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const uint16_t cp = e.pairs[PairIndex(lead, trail)];
      if (cp != 0 && codes[cp] == 0) codes[cp] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  for (const auto& [byte, cp] : e.singleBytes) codes[cp] = static_cast<uint16_t>(byte);
  return codes;
}

// Reads the encoding of every code point from iconv; notes where it is not
// the derived code, and for GB18030 gathers the four-byte ranges.
void ReadEncodings(const char* name, Encoding& e, std::vector<Range>* fourByte,
                   uint32_t* supplementaryFirst) {
  Converter encode(name, "UTF-8");
  const std::vector<uint16_t> derived = DerivedCodes(e);
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // not UTF-8: refused before any table
    const std::optional<std::string> out = encode(Utf8(cp));
    if (cp < 0x80) {
      if (out != std::string(1, static_cast<char>(cp))) Stop(std::string(name) + ": ASCII");
      continue;
    }
    uint16_t code = 0;
    if (out && out->size() == 2 && cp > 0xFFFF) {
      // Must be the wide pair that reads as cp, written back.
      const auto lead = static_cast<unsigned char>((*out)[0]);
      const auto trail = static_cast<unsigned char>((*out)[1]);
      const auto wide = e.widePairs.find(PairIndex(lead, trail));
      if (lead < 0x81 || trail < 0x40 || wide == e.widePairs.end() || wide->second != cp)
        Stop(std::string(name) + ": a short form outside the BMP that is no wide pair");
      continue;
    }
    if (out && out->size() <= 2) {
      code = static_cast<uint16_t>(out->size() == 1 ? static_cast<unsigned char>((*out)[0])
                                                    : static_cast<unsigned char>((*out)[0]) << 8 |
                                                          static_cast<unsigned char>((*out)[1]));
    } else if (out) {
      if (!fourByte || out->size() != 4) Stop(std::string(name) + ": an unexpected form");
      const uint32_t linear = Linear(*out);
      if (FourBytes(linear) != *out) Stop(std::string(name) + ": a malformed four-byte form");
      if (cp <= 0xFFFF) {
        AddToRanges(*fourByte, cp, linear);
      } else {
        if (cp == 0x10000) *supplementaryFirst = linear;
        if (linear != *supplementaryFirst + (cp - 0x10000))
          Stop("the supplementary planes are not one run");
      }
    } else if (fourByte && cp > 0xFFFF) {
      Stop("GB18030 refuses a supplementary code point");
    }
    if (cp <= 0xFFFF && derived[cp] != code)
      Stop(std::string(name) + ": a code point is not written as the table read backwards");
  }
}

// Reads every four-byte form from iconv: the BMP ranges it decodes, and a
// check that the rest is the supplementary run or refused.
std::vector<Range> ReadFourByteDecoding(uint32_t supplementaryFirst) {
  Converter decode("UTF-32LE", "GB18030");
  std::vector<Range> ranges;
  for (uint32_t linear = 0; linear < kFourByteCount; ++linear) {
    const auto cp = OneCodePoint(decode(FourBytes(linear)));
    if (linear >= supplementaryFirst && linear < supplementaryFirst + 0x100000) {
      if (cp != 0x10000 + (linear - supplementaryFirst)) Stop("supplementary decoding differs");
    } else if (cp) {
      if (*cp > 0xFFFF || linear >= supplementaryFirst) Stop("a four-byte form outside the runs");
      AddToRanges(ranges, *cp, linear);
    }
  }
  return ranges;
}

// GBK against GB18030's pair table: runs of pair indices where GBK refuses
// (code point 0) or reads consecutive other code points.
struct PairRun {
  int firstIndex;
  int count;
  uint16_t firstCodePoint;
};

std::vector<PairRun> PairDifferences(const Encoding& gbk, const Encoding& gb18030) {
  std::vector<PairRun> runs;
  for (int i = 0; i < kLeads * kTrails; ++i) {
    const uint16_t cp = gbk.pairs[i];
    if (cp == gb18030.pairs[i]) continue;
    if (!runs.empty()) {
      PairRun& last = runs.back();
      const bool next = last.firstIndex + last.count == i;
      if (next &&
          ((cp == 0 && last.firstCodePoint == 0) ||
           (cp != 0 && last.firstCodePoint != 0 && last.firstCodePoint + last.count == cp))) {
        ++last.count;
        continue;
      }
    }
    runs.push_back({i, 1, cp});
  }
  return runs;
}

void WriteSingleBytes(const char* name, const std::map<int, uint16_t>& bytes) {
  std::printf("const SingleByte k%sSingleBytesData[] = {\n", name);
  for (const auto& [byte, cp] : bytes) std::printf("    {0x%02X, 0x%04X},\n", byte, cp);
  if (bytes.empty()) std::printf("    {0, 0},  // none: a placeholder the span leaves out\n");
  std::printf("};\n\n");
}

void WriteRanges(const char* name, const std::vector<Range>& ranges) {
  std::printf("const FourByteRange k%s[] = {\n", name);
  for (const Range& r : ranges)
    std::printf("    {0x%04X, %u, %u},\n", r.firstCodePoint, r.firstLinear, r.count);
  std::printf("};\n\n");
}

}  // namespace

int main() {
  Encoding gbk = ReadShortForms("GBK");
  Encoding gb18030 = ReadShortForms("GB18030");
  std::vector<Range> encodeRanges;
  uint32_t supplementaryFirst = kFourByteCount;
  ReadEncodings("GBK", gbk, nullptr, nullptr);
  ReadEncodings("GB18030", gb18030, &encodeRanges, &supplementaryFirst);
  if (supplementaryFirst == kFourByteCount) Stop("U+10000 has no four-byte form");
  const std::vector<Range> decodeRanges = ReadFourByteDecoding(supplementaryFirst);
  const std::vector<PairRun> differences = PairDifferences(gbk, gb18030);

  std::printf(
      "// Generated by tools/gb_tables/generate_gb_tables.cpp from glibc's iconv;\n"
      "// do not edit. The layout is described in text/gb_tables.h.\n"
      "#include \"text/gb_tables.h\"\n\n"
      "#include <iterator>\n\n"
      "namespace gb_tables {\n\n");
  std::printf("// clang-format off\nconst uint16_t kGb18030Pairs[kPairCount] = {\n");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::printf("    // lead byte 0x%02X\n   ", lead);
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      std::printf(" 0x%04X,", gb18030.pairs[PairIndex(lead, trail)]);
      if ((trail - 0x40) % 12 == 11) std::printf("\n   ");
    }
    std::printf("\n");
  }
  std::printf("};\n// clang-format on\n\n");
  std::printf("const WidePair kGb18030WidePairsData[] = {\n");
  for (const auto& [index, cp] : gb18030.widePairs) std::printf("    {%d, 0x%05X},\n", index, cp);
  std::printf("};\n\n");
  if (!gbk.widePairs.empty()) Stop("GBK has pairs outside the BMP");
  std::printf("const PairRun kGbkPairDifferencesData[] = {\n");
  for (const PairRun& r : differences)
    std::printf("    {%d, %d, 0x%04X},\n", r.firstIndex, r.count, r.firstCodePoint);
  std::printf("};\n\n");
  WriteSingleBytes("Gbk", gbk.singleBytes);
  WriteSingleBytes("Gb18030", gb18030.singleBytes);
  // The same ranges both ways (the reading order is by linear index, the
  // writing order by code point), so a form read back writes the same bytes.
  std::vector<Range> sortedByCodePoint = decodeRanges;
  std::sort(sortedByCodePoint.begin(), sortedByCodePoint.end(),
            [](const Range& a, const Range& b) { return a.firstCodePoint < b.firstCodePoint; });
  if (sortedByCodePoint != encodeRanges) Stop("the four-byte forms read and written differ");
  WriteRanges("FourByteByLinearData", decodeRanges);
  WriteRanges("FourByteByCodePointData", encodeRanges);
  std::printf(
      "const std::span<const WidePair> kGb18030WidePairs(kGb18030WidePairsData);\n"
      "const std::span<const PairRun> kGbkPairDifferences(kGbkPairDifferencesData);\n"
      "const std::span<const SingleByte> kGbkSingleBytes(kGbkSingleBytesData, %s);\n"
      "const std::span<const SingleByte> kGb18030SingleBytes(kGb18030SingleBytesData, %s);\n"
      "const std::span<const FourByteRange> kFourByteByLinear(kFourByteByLinearData);\n"
      "const std::span<const FourByteRange> kFourByteByCodePoint(kFourByteByCodePointData);\n"
      "const uint32_t kSupplementaryFirstLinear = %u;\n\n"
      "}  // namespace gb_tables\n",
      gbk.singleBytes.empty() ? "0" : "std::size(kGbkSingleBytesData)",
      gb18030.singleBytes.empty() ? "0" : "std::size(kGb18030SingleBytesData)", supplementaryFirst);
  std::fprintf(stderr,
               "GBK: %zu single bytes, %zu pair differences; GB18030: %zu single bytes, %zu wide "
               "pairs, %zu four-byte ranges, U+10000 at %u\n",
               gbk.singleBytes.size(), differences.size(), gb18030.singleBytes.size(),
               gb18030.widePairs.size(), decodeRanges.size(), supplementaryFirst);
  return 0;
}
