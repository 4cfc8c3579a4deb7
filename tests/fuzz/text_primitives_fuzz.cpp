// The text primitives over arbitrary bytes, with positions, counts and flags
// from the input. Input: flags byte (ignore case), flags byte (case
// sensitive), flags byte (split with a limit), then the numbers start, count
// and n, then the texts text, needle and replacement.
//
// The properties are the ones the header promises and can be checked without
// searching again: results stay inside the text, matches start at character
// starts, pieces and replacements add up to the text they came from, and
// splitting and replacing find the same occurrences.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tests/fuzz/fuzz_input.h"
#include "text/text.h"

namespace {

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x81; }
char FoldLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether offset is where a character begins when text is walked from the
// character start from: a byte 0x81-0xFF begins a two-byte character, and
// 0x80 (the euro sign) is one byte.
bool IsCharStart(const Text& text, size_t from, size_t offset) {
  size_t p = from;
  while (p < offset) p += IsLead(text[p]) ? 2 : 1;
  return p == offset;
}

bool EqualsAt(const Text& text, size_t offset, const Text& piece, bool ignoreCase) {
  if (offset + piece.size() > text.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i) {
    const char a = text[offset + i];
    const char b = piece[i];
    if (ignoreCase ? FoldLower(a) != FoldLower(b) : a != b) return false;
  }
  return true;
}

// Whether the walk from the first byte ends on a lead byte with no byte after it.
bool EndsOnDanglingByte(const Text& text) {
  return !text.empty() && IsLead(text.back()) && IsCharStart(text, 0, text.size() - 1);
}

size_t StartOffset(int start) { return start > 1 ? static_cast<size_t>(start) - 1 : 0; }

void CheckLeftRight(const Text& text, int n) {
  const size_t expected = n <= 0 ? 0 : std::min(static_cast<size_t>(n), text.size());
  const Text left = LeftText(text, n);
  const Text right = RightText(text, n);
  FUZZ_CHECK(left.size() == expected && text.compare(0, expected, left) == 0);
  FUZZ_CHECK(right.size() == expected &&
             text.compare(text.size() - expected, expected, right) == 0);
}

void CheckFind(const Text& haystack, const Text& needle, int start, bool ignoreCase) {
  const size_t from = StartOffset(start);
  const int found = FindText(haystack, needle, start, ignoreCase);
  if (from >= haystack.size()) {
    FUZZ_CHECK(found == -1);
    return;
  }
  if (needle.empty()) {
    FUZZ_CHECK(found == 1);
    return;
  }
  if (found == -1) return;
  const size_t offset = static_cast<size_t>(found) - 1;
  FUZZ_CHECK(found >= 1 && offset >= from);
  FUZZ_CHECK(EqualsAt(haystack, offset, needle, ignoreCase));
  FUZZ_CHECK(IsCharStart(haystack, from, offset));
  // Searching again from the match finds the same match.
  FUZZ_CHECK(FindText(haystack, needle, found, ignoreCase) == found);
  // An exact match is also a match that ignores case, so that one is no later.
  if (!ignoreCase) {
    const int folded = FindText(haystack, needle, start, true);
    FUZZ_CHECK(folded != -1 && folded <= found);
  }
}

Text Join(const TextArray& pieces, const Text& delimiter) {
  Text joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += delimiter;
    joined += pieces[i];
  }
  return joined;
}

void CheckSplit(const Text& text, const Text& delimiter, std::optional<int> limit) {
  const TextArray pieces = SplitText(text, delimiter);
  if (text.empty()) {
    FUZZ_CHECK(pieces.empty());
  } else if (delimiter.empty()) {
    FUZZ_CHECK(pieces == TextArray{text});
  } else {
    // The pieces put back together give the text, less a final delimiter.
    const Text joined = Join(pieces, delimiter);
    FUZZ_CHECK(joined == text || joined + delimiter == text);
    for (const Text& piece : pieces) FUZZ_CHECK(FindText(piece, delimiter) == -1);
  }
  if (!limit) return;
  // A limit keeps the first pieces and discards the rest.
  const TextArray limited = SplitText(text, delimiter, limit);
  const size_t kept = *limit <= 0 ? 0 : std::min(static_cast<size_t>(*limit), pieces.size());
  FUZZ_CHECK(limited == TextArray(pieces.begin(), pieces.begin() + kept));
}

// Whether the length of result is the text's with k targets swapped for k
// replacements, less a dropped dangling byte, for some 0 <= k <= maxCount.
bool LengthFits(const Text& text, const Text& result, size_t target, size_t replacement,
                size_t maxCount) {
  for (size_t dropped = 0; dropped <= 1; ++dropped) {
    const auto before = static_cast<long long>(text.size()) - static_cast<long long>(dropped);
    const auto diff = static_cast<long long>(result.size()) - before;
    const auto step = static_cast<long long>(replacement) - static_cast<long long>(target);
    if (step == 0 ? diff == 0
                  : diff % step == 0 && diff / step >= 0 &&
                        static_cast<size_t>(diff / step) <= maxCount) {
      return true;
    }
  }
  return false;
}

void CheckReplace(const Text& text, const Text& target, const Text& replacement, int start,
                  int count, bool caseSensitive) {
  const size_t from = StartOffset(start);
  const Text result = ReplaceText(text, target, replacement, start, count, caseSensitive);
  if (text.empty() || target.empty() || from >= text.size() || count == 0) {
    FUZZ_CHECK(result == text);
    return;
  }
  FUZZ_CHECK(result.compare(0, from, text, 0, from) == 0);
  const size_t maxCount = count < 0 ? text.size() : static_cast<size_t>(count);
  FUZZ_CHECK(LengthFits(text, result, target.size(), replacement.size(), maxCount));
  // Replacing the target by itself changes nothing but a dropped dangling
  // byte. Where the scan's walk ends depends on where the last match left
  // it (a one-byte target may be a lead byte), so any final lead byte counts.
  const Text same = ReplaceText(text, target, target, start, count, true);
  const bool mayDrop = target.size() == 1 && IsLead(text.back());
  FUZZ_CHECK(same == text || (mayDrop && same == text.substr(0, text.size() - 1)));
}

// Replacing every exact occurrence from the first byte puts the replacement
// where splitting finds a delimiter: the two walk the text alike. They differ
// only in the final dangling byte, which a piece keeps and a one-byte
// target's scan drops.
void CheckReplaceAgreesWithSplit(const Text& text, const Text& target, const Text& replacement) {
  if (text.empty() || target.empty()) return;
  const TextArray pieces = SplitText(text, target);
  Text expected = Join(pieces, replacement);
  if (Join(pieces, target) != text) expected += replacement;  // a final delimiter
  const Text replaced = ReplaceText(text, target, replacement, 1, -1, true);
  const bool mayDrop = target.size() == 1 && IsLead(text.back());
  FUZZ_CHECK(replaced == expected ||
             (mayDrop && replaced == expected.substr(0, expected.size() - 1)));
}

bool IsBlankAt(const Text& text, size_t p) {
  return text[p] == ' ' || text.compare(p, 2, "\xA1\xA1") == 0;
}

void CheckTrim(const Text& text) {
  const Text trimmed = TrimBoth(text);
  size_t begin = 0;
  while (begin < text.size() && IsBlankAt(text, begin)) begin += text[begin] == ' ' ? 1 : 2;
  FUZZ_CHECK(text.compare(begin, trimmed.size(), trimmed) == 0);
  // What is cut at the end is blanks, or a dangling byte (with whatever is
  // before it) at the end of the walk.
  size_t p = begin + trimmed.size();
  while (p < text.size() && IsBlankAt(text, p)) p += text[p] == ' ' ? 1 : 2;
  FUZZ_CHECK(p == text.size() || (p == text.size() - 1 && EndsOnDanglingByte(text)));
  if (!EndsOnDanglingByte(text) && !trimmed.empty()) {
    FUZZ_CHECK(!IsBlankAt(trimmed, 0));
    for (size_t q = 0; q < trimmed.size(); q += IsLead(trimmed[q]) ? 2 : 1) {
      FUZZ_CHECK(!(IsBlankAt(trimmed, q) && q + (trimmed[q] == ' ' ? 1 : 2) == trimmed.size()));
    }
  }
}

void CheckUpper(const Text& text) {
  const Text upper = ToUpper(text);
  FUZZ_CHECK(upper.size() == text.size());
  for (size_t p = 0; p < text.size(); ++p) {
    if (upper[p] == text[p]) continue;
    // Only a lower-case letter that is a character of its own changes.
    FUZZ_CHECK(text[p] >= 'a' && text[p] <= 'z' && upper[p] == text[p] - 'a' + 'A');
    FUZZ_CHECK(IsCharStart(text, 0, p));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const bool ignoreCase = input.Flag();
  const bool caseSensitive = input.Flag();
  const bool withLimit = input.Flag();
  const int start = input.Number();
  const int count = input.Number();
  const int n = input.Number();
  const Text text = input.NextText();
  const Text needle = input.NextText();
  const Text replacement = input.NextText();

  CheckLeftRight(text, n);
  CheckFind(text, needle, start, ignoreCase);
  CheckSplit(text, needle, withLimit ? std::optional<int>(n) : std::nullopt);
  CheckReplace(text, needle, replacement, start, count, caseSensitive);
  CheckReplaceAgreesWithSplit(text, needle, replacement);
  CheckTrim(text);
  CheckUpper(text);
  return 0;
}
