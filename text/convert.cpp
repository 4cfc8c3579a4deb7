// The converter of text/converter.h through the C library's iconv: the one
// the build picks where iconv is (Linux).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/ascii_case.h"
#include "text/converter.h"
#include "text/output_space.h"
#include "text/text.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Converts bytes through the converter into space, or with bytes null
// writes the converter's closing shift sequence, if the target encoding has
// one. False when the converter fails or the space cannot grow enough.
template <class Buffer>
bool Feed(iconv_t converter, const std::string_view* bytes, OutputSpace<Buffer>& space) {
  // iconv takes char** but does not write through the input pointer.
  char* in = bytes ? const_cast<char*>(bytes->data()) : nullptr;
  size_t inLeft = bytes ? bytes->size() : 0;
  for (;;) {
    char* out = space.Free();
    size_t outLeft = space.FreeSize();
    const size_t status = bytes ? iconv(converter, &in, &inLeft, &out, &outLeft)
                                : iconv(converter, nullptr, nullptr, &out, &outLeft);
    space.Fill(space.FreeSize() - outLeft);
    // A positive count means characters were converted irreversibly, that
    // is substituted.
    if (status != static_cast<size_t>(-1)) return status == 0;
    // EILSEQ: invalid input or a character the target cannot hold; EINVAL:
    // the input ends inside a character. Neither gives partial output.
    if (errno != E2BIG || !space.Grow()) return false;
  }
}

template <class Buffer>
bool Feed(iconv_t converter, std::string_view bytes, OutputSpace<Buffer>& space) {
  return Feed(converter, &bytes, space);
}

template <class Buffer>
bool Copy(std::string_view bytes, OutputSpace<Buffer>& space) {
  if (!space.Reserve(bytes.size())) return false;
  std::copy(bytes.begin(), bytes.end(), space.Free());
  space.Fill(bytes.size());
  return true;
}

constexpr size_t kWord = sizeof(uint64_t);

// Whether the kWord bytes at p are all 0x00-0x7F.
bool IsAsciiWord(std::string_view bytes, size_t p) {
  uint64_t word;
  std::memcpy(&word, bytes.data() + p, sizeof word);
  return (word & 0x8080808080808080) == 0;
}

// UTF-8 to GBK, piece by piece. GBK keeps the bytes 0x00-0x7F as they are
// and neither encoding has a shift state, so runs of ASCII bytes are copied
// as they stand and iconv converts only the bytes between them: iconv takes
// two steps for every character, ASCII ones included (UTF-8 to its internal
// form, then to GBK), and a ranking page is mostly ASCII markup. A short run
// goes to iconv with its neighbours, as an iconv call costs more than a few
// bytes. No UTF-8 character holds a byte 0x00-0x7F, so the pieces given to
// iconv are whole characters, and a fault (an invalid byte, a character
// GBK lacks, a sequence cut short by an ASCII byte or by the end) fails the
// piece that holds it, just as it fails the whole input.
//
// The input is read kWord bytes at a time: every run of 15 bytes or more
// holds a word on that grid, and a word of ASCII bytes is widened to its
// whole run. Text that is mostly Chinese is passed over a word at a time.
template <class Buffer>
bool ConvertUtf8ToGbk(iconv_t converter, std::string_view input, OutputSpace<Buffer>& space) {
  constexpr size_t kMinCopiedRun = 16;
  size_t pending = 0;  // the bytes from here on are not converted yet
  for (size_t p = 0; input.size() - p >= kWord;) {
    if (!IsAsciiWord(input, p)) {
      p += kWord;
      continue;
    }
    size_t runStart = p;
    while (runStart > pending && IsAsciiByte(input[runStart - 1])) --runStart;
    size_t runEnd = p + kWord;
    while (input.size() - runEnd >= kWord && IsAsciiWord(input, runEnd)) runEnd += kWord;
    while (runEnd < input.size() && IsAsciiByte(input[runEnd])) ++runEnd;
    if (runEnd - runStart >= kMinCopiedRun) {
      if (runStart > pending &&
          !Feed(converter, input.substr(pending, runStart - pending), space)) {
        return false;
      }
      if (!Copy(input.substr(runStart, runEnd - runStart), space)) return false;
      pending = runEnd;
    }
    p = runEnd;
  }
  return pending == input.size() || Feed(converter, input.substr(pending), space);
}

// Converts input through an open converter into output, all or nothing;
// output's contents are unspecified when this gives false.
template <class Buffer>
bool ConvertAll(iconv_t converter, const ByteSet& input, bool utf8ToGbk, Buffer& output) {
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  OutputSpace<Buffer> space(output, bytes.size());
  const bool converted =
      utf8ToGbk ? ConvertUtf8ToGbk(converter, bytes, space) : Feed(converter, bytes, space);
  if (!converted || !Feed(converter, nullptr, space)) return false;
  space.Close();
  return true;
}

// The names go to iconv_open verbatim, so a suffix like "//TRANSLIT" or
// "//IGNORE" would make iconv substitute or drop characters, and glibc reads
// the empty name as the locale's character set: such names are refused, as
// is a name with a zero byte that iconv would read cut short.
bool IsPlainEncodingName(const Text& name) {
  return !name.empty() && name.find('/') == Text::npos && name.find('\0') == Text::npos;
}

// Opens the converter, converts input into output and closes the converter;
// on any failure output is emptied (its storage kept) and this gives false.
// Output is not cleared before the conversion overwrites it: clearing would
// make the resize write zeros over the whole space first.
template <class Buffer>
bool ConvertPlain(const ByteSet& input, const Text& from, const Text& to, Buffer& output) {
  bool converted = false;
  if (IsPlainEncodingName(from) && IsPlainEncodingName(to)) {
    const iconv_t converter = iconv_open(to.c_str(), from.c_str());
    if (converter != reinterpret_cast<iconv_t>(-1)) {
      const bool utf8ToGbk = from == "UTF-8" && to == "GBK";
      converted = input.empty() || ConvertAll(converter, input, utf8ToGbk, output);
      iconv_close(converter);
    }
  }
  if (!converted || input.empty()) output.clear();
  return converted;
}

// glibc's converters skip the Unicode tag characters U+E0000-U+E007F without
// a word where the target cannot hold them (GBK, ISO-8859-1 and most other
// legacy sets), where every other such character fails the conversion: a
// page keyword followed by a tag would come out shortened and "converted".
// In UTF-8 the tags are F3 A0 80 80 to F3 A0 81 BF; in valid UTF-8 the byte
// F3 only ever starts a character, so a byte search finds them.
constexpr std::string_view kTagStartsUtf8[] = {"\xF3\xA0\x80", "\xF3\xA0\x81"};
constexpr std::string_view kTagProbeUtf8 = "\xF3\xA0\x80\x81";  // U+E0001

bool IsUtf8Name(const Text& name) {
  return EqualIgnoringAsciiCase(name, "UTF-8") || EqualIgnoringAsciiCase(name, "UTF8");
}

bool HoldsTagCharacter(const ByteSet& utf8) {
  const std::string_view view(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  return std::any_of(std::begin(kTagStartsUtf8), std::end(kTagStartsUtf8),
                     [&](std::string_view start) { return view.find(start) != kNone; });
}

// Whether converting input, valid in from, to to skipped a tag character:
// the input holds one and the target turns one into nothing. Only input in
// another encoding than UTF-8 going to a target that drops tags pays for a
// second conversion, into UTF-8, to look.
bool SkipsTagCharacter(const ByteSet& input, const Text& from, const Text& to) {
  if (IsUtf8Name(to)) return false;
  if (IsUtf8Name(from) && !HoldsTagCharacter(input)) return false;
  ByteSet probe;
  if (!ConvertPlain(ByteSet(kTagProbeUtf8.begin(), kTagProbeUtf8.end()), "UTF-8", to, probe) ||
      !probe.empty()) {
    return false;
  }
  if (IsUtf8Name(from)) return true;
  ByteSet utf8;
  return ConvertPlain(input, from, "UTF-8", utf8) && HoldsTagCharacter(utf8);
}

// Converts input, all or nothing, refusing the tags a converter would drop.
template <class Buffer>
bool Convert(const ByteSet& input, const Text& from, const Text& to, Buffer& output) {
  if (ConvertPlain(input, from, to, output) && !SkipsTagCharacter(input, from, to)) return true;
  output.clear();
  return false;
}

}  // namespace

bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, ByteSet& output) {
  return Convert(input, from, to, output);
}

bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, std::string& output) {
  return Convert(input, from, to, output);
}
