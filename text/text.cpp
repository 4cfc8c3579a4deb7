#include "text/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "text/ascii_case.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Width of the character that starts at offset: a byte 0x80-0xFF begins a
// two-byte character even when GBK never uses it as a lead byte (0x80, 0xFF),
// so every byte sequence walks the same way. A dangling lead byte at the very
// end still counts 2, which carries a walk past the end; walks test p < size.
size_t CharWidth(std::string_view text, size_t offset) { return IsLeadByte(text[offset]) ? 2 : 1; }

// Offset of the first occurrence of a non-empty needle at or after from (at
// most text's size), at any byte, or kNone. Whether it lies at a character
// start is decided by the caller.
size_t FindBytes(std::string_view text, std::string_view needle, size_t from, bool foldCase) {
  return foldCase ? FindIgnoringAsciiCase(text, needle, from) : text.find(needle, from);
}

// Whether offset is a character start, given knownStart <= offset that is
// one. Every byte 0x00-0x7F ends a character (a one-byte one, or the second
// byte of a two-byte one), so only the bytes 0x80-0xFF after the last such
// byte need looking at: from there they pair up into two-byte characters.
// This looks back over a run of two-byte characters instead of walking
// forward from knownStart.
bool IsCharStart(std::string_view text, size_t knownStart, size_t offset) {
  size_t runStart = offset;
  while (runStart > knownStart && IsLeadByte(text[runStart - 1])) --runStart;
  return (offset - runStart) % 2 == 0;
}

// Offset of the first occurrence of a non-empty needle that begins at a
// character start, counting characters from from (itself a character start),
// or kNone. Byte matches are found first and then checked to begin at a
// character start; a match that begins at a second byte is skipped. Each
// check looks back no further than the previous one, so the text is read
// once.
size_t FindAtCharStart(std::string_view text, std::string_view needle, size_t from, bool foldCase) {
  size_t knownStart = from;
  size_t candidate = from;
  while ((candidate = FindBytes(text, needle, candidate, foldCase)) != kNone) {
    if (IsCharStart(text, knownStart, candidate)) return candidate;
    knownStart = candidate + 1;  // the candidate was a second byte
    candidate = knownStart;
  }
  return kNone;
}

// Whether the character walk from from lands on a dangling lead byte.
bool WalkEndsOnDanglingByte(std::string_view text, size_t from) {
  return from < text.size() && IsLeadByte(text.back()) && IsCharStart(text, from, text.size() - 1);
}

// Byte offset start - 1 for a 1-based start, 0 for any start of 1 or less.
size_t StartOffset(int start) { return start > 1 ? static_cast<size_t>(start) - 1 : 0; }

bool IsBlankAt(std::string_view text, size_t p) {
  return text[p] == ' ' || (text.substr(p, 2) == "\xA1\xA1");
}

size_t BlankWidth(std::string_view text, size_t p) { return text[p] == ' ' ? 1 : 2; }

}  // namespace

int TextLength(const Text& text) { return static_cast<int>(text.size()); }

Text LeftText(const Text& text, int n) {
  if (n <= 0) return Text();
  return text.substr(0, std::min(static_cast<size_t>(n), text.size()));
}

Text RightText(const Text& text, int n) {
  if (n <= 0) return Text();
  const size_t keep = std::min(static_cast<size_t>(n), text.size());
  return text.substr(text.size() - keep);
}

int FindText(const Text& haystack, const Text& needle, int start, bool ignoreCase) {
  const size_t from = StartOffset(start);
  if (from >= haystack.size()) return -1;
  if (needle.empty()) return 1;
  const size_t found = FindAtCharStart(haystack, needle, from, ignoreCase);
  return found == kNone ? -1 : static_cast<int>(found) + 1;
}

TextArray SplitText(const Text& text, const Text& delimiter, std::optional<int> limit) {
  TextArray pieces;
  if (text.empty() || (limit && *limit <= 0)) return pieces;
  if (delimiter.empty()) return {text};
  const std::string_view view(text);
  size_t pieceStart = 0;
  size_t found;
  while ((found = FindAtCharStart(view, delimiter, pieceStart, false)) != kNone) {
    pieces.emplace_back(view.substr(pieceStart, found - pieceStart));
    pieceStart = found + delimiter.size();
    if (limit && pieces.size() == static_cast<size_t>(*limit)) return pieces;
  }
  // The rest keeps a dangling byte: the scan stops there, the piece does not.
  if (pieceStart < view.size()) pieces.emplace_back(view.substr(pieceStart));
  return pieces;
}

Text ReplaceText(const Text& text, const Text& target, const Text& replacement, int start,
                 int count, bool caseSensitive) {
  const size_t from = StartOffset(start);
  if (text.empty() || target.empty() || from >= text.size() || count == 0) return text;
  const std::string_view view(text);
  Text result;
  result.reserve(text.size());
  result.append(view.substr(0, from));  // bytes before start pass as bytes
  size_t p = from;
  int replaced = 0;
  size_t found;
  while ((found = FindAtCharStart(view, target, p, !caseSensitive)) != kNone) {
    result.append(view.substr(p, found - p));
    result.append(replacement);
    p = found + target.size();
    if (++replaced == count) {
      result.append(view.substr(p));
      return result;
    }
  }
  // No further occurrence. The scan copies characters while the target still
  // fits; a dangling byte it reaches that way is dropped and ends the scan.
  // Once fewer bytes remain than the target has, the rest passes unchanged.
  size_t end = view.size();
  if (target.size() == 1 && WalkEndsOnDanglingByte(view, p)) --end;
  if (p < end) result.append(view.substr(p, end - p));
  return result;
}

Text TrimBoth(const Text& text) {
  const std::string_view view(text);
  size_t begin = 0;
  while (begin < view.size() && IsBlankAt(view, begin)) begin += BlankWidth(view, begin);
  size_t end = view.size();
  size_t blankRun = kNone;  // where the current run of trailing blanks began
  for (size_t p = begin; p < view.size();) {
    if (p == view.size() - 1 && IsLeadByte(view[p])) {
      // A dangling byte is cut; the blanks before it are not trailing then.
      blankRun = p;
      break;
    }
    if (IsBlankAt(view, p)) {
      if (blankRun == kNone) blankRun = p;
      p += BlankWidth(view, p);
    } else {
      blankRun = kNone;
      p += CharWidth(view, p);
    }
  }
  if (blankRun != kNone) end = blankRun;
  return Text(view.substr(begin, end - begin));
}

Text ToUpper(const Text& text) {
  Text upper(text);
  for (size_t p = 0; p < upper.size(); p += CharWidth(upper, p))
    upper[p] = FoldAsciiUpper(upper[p]);
  return upper;
}

int CompareText(const Text& a, const Text& b) {
  // char_traits<char> compares bytes as unsigned char, as memcmp does.
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

Text NumberToText(int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return Text(digits, result.ptr);
}

// std::to_chars with a precision renders as printf's "%.13g" does in the C
// locale, whatever LC_NUMERIC the process runs under (Qt may set it, and
// snprintf would then write a decimal comma).
Text NumberToText(double value) {
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 13);
  return Text(digits, result.ptr);
}

Text BytesToText(const ByteSet& bytes) {
  // Seen as chars, the bytes are searched and copied a block at a time
  // (memchr, memcpy) rather than one unsigned char at a time: pages run to
  // hundreds of kilobytes.
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return Text(view.substr(0, view.find('\0')));
}

ByteSet TextToBytes(const Text& text) { return ByteSet(text.begin(), text.end()); }

namespace {

// The output space of one conversion: it starts at the input's length and
// grows by half of it plus 128 bytes each time it is full, at most
// kMaxGrowths times. Resizing keeps the buffer's storage when it is large
// enough already.
template <class Buffer>
class OutputSpace {
 public:
  OutputSpace(Buffer& buffer, size_t inputSize) : buffer_(buffer), growth_(inputSize / 2 + 128) {
    buffer_.resize(inputSize);
  }
  char* Free() { return reinterpret_cast<char*>(buffer_.data()) + written_; }
  size_t FreeSize() const { return buffer_.size() - written_; }
  void Fill(size_t bytes) { written_ += bytes; }
  bool Grow() {
    if (growths_ == kMaxGrowths) return false;
    ++growths_;
    buffer_.resize(buffer_.size() + growth_);
    return true;
  }
  // Cuts the buffer to the bytes written.
  void Close() { buffer_.resize(written_); }

 private:
  static constexpr int kMaxGrowths = 11;
  Buffer& buffer_;
  const size_t growth_;
  size_t written_ = 0;
  int growths_ = 0;
};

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
  while (space.FreeSize() < bytes.size()) {
    if (!space.Grow()) return false;
  }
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
    while (runStart > pending && !IsLeadByte(input[runStart - 1])) --runStart;
    size_t runEnd = p + kWord;
    while (input.size() - runEnd >= kWord && IsAsciiWord(input, runEnd)) runEnd += kWord;
    while (runEnd < input.size() && !IsLeadByte(input[runEnd])) ++runEnd;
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

ByteSet ConvertEncoding(const ByteSet& input, const Text& from, const Text& to, bool* success) {
  ByteSet output;
  const bool converted = Convert(input, from, to, output);
  if (success) *success = converted;
  return output;
}

bool ConvertEncodingToText(const ByteSet& input, const Text& from, const Text& to, Text& text) {
  if (!Convert(input, from, to, text)) return false;
  // As BytesToText: the text ends before the first zero byte.
  text.resize(std::min(text.size(), text.find('\0')));
  return true;
}
