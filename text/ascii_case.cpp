#include "text/ascii_case.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A lambda rather than a function, so that std::search inlines it.
constexpr auto kEqualFolded = [](char a, char b) { return FoldAsciiLower(a) == FoldAsciiLower(b); };

bool HasCase(char c) { return FoldAsciiLower(c) != FoldAsciiUpper(c); }

// Bytes that fill markup and plain text. memchr stops at every one of them,
// so another caseless byte of a needle makes a better anchor.
constexpr auto kCommonBytes = [] {
  std::array<bool, 256> common{};
  for (const char c : std::string_view(" \"'/<=>\t\r\n.,;-_&0123456789")) {
    common[static_cast<unsigned char>(c)] = true;
  }
  return common;
}();

bool IsCommonByte(char c) { return kCommonBytes[static_cast<unsigned char>(c)]; }

// Offset in needle of the byte to look for with memchr: a caseless byte,
// so that one search finds it in either case of the text; the first one that
// is not common (':' in "http://"), else the last caseless one ('>' in
// `/position/">`). kNone when every byte is a letter.
std::size_t AnchorOffset(std::string_view needle) {
  std::size_t anchor = kNone;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (HasCase(needle[i])) continue;
    if (!IsCommonByte(needle[i])) return i;
    anchor = i;
  }
  return anchor;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folding only where the bytes differ keeps the common case, text in the
  // needle's own case, to one comparison a byte.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldAsciiLower(a[i]) != FoldAsciiLower(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
  return EqualIgnoringAsciiCase(text.substr(0, start.size()), start);
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle,
                                  std::size_t from) {
  if (from > text.size()) return kNone;
  if (needle.empty()) return from;
  const std::size_t offset = AnchorOffset(needle);
  if (offset == kNone) {
    const auto found =
        std::search(text.begin() + from, text.end(), needle.begin(), needle.end(), kEqualFolded);
    return found == text.end() ? kNone : static_cast<std::size_t>(found - text.begin());
  }
  // Each occurrence at or after from has the anchor byte `offset` bytes into
  // it; the anchors are found left to right, so the first occurrence whose
  // bytes around its anchor match is the first occurrence.
  const char anchor = needle[offset];
  const std::size_t tail = needle.size() - offset;  // the anchor and what follows it
  for (std::size_t at = text.find(anchor, from + offset); at != kNone;
       at = text.find(anchor, at + 1)) {
    if (text.size() - at < tail) return kNone;
    if (EqualIgnoringAsciiCase(text.substr(at - offset, needle.size()), needle)) {
      return at - offset;
    }
  }
  return kNone;
}
