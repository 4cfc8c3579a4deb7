// FindText, SplitText and ReplaceText locate matches with a fast byte search
// and then check that each lies at a character start. Here they are compared
// with a plain character-by-character walk on many short random texts drawn
// from the bytes that matter: ASCII letters in both cases, blanks, delimiters
// bytes 0x81-0xFF in lead and second position, dangling ones included, and
// the one-byte euro sign 0x80, which may also be a second byte.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "text/text.h"

namespace {

// Bytes 0x81 and above lead a two-byte character, so 0x80 (the euro sign) counts as one byte;
// Width gives 2 even for a lead in last place, and each caller has to keep its step from running
// past the end.
bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x81; }
size_t Width(char c) { return IsLead(c) ? 2 : 1; }
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The caller must ensure p + needle.size() <= text.size(). With fold, each byte goes through Fold,
// second bytes of two-byte characters included, and only ASCII A-Z is lowered.
bool MatchesAt(const Text& text, size_t p, const Text& needle, bool fold) {
  for (size_t i = 0; i < needle.size(); ++i) {
    if (fold ? Fold(text[p + i]) != Fold(needle[i]) : text[p + i] != needle[i]) return false;
  }
  return true;
}

// Turns the 1-based start into a byte offset. Any start below 2 means the beginning, so -1, 0 and
// 1 all give 0, and 3 gives 2.
size_t Offset(int start) { return start > 1 ? static_cast<size_t>(start - 1) : 0; }

// Gives a 1-based position or -1. Stepping a whole character at a time means a match is only tried
// at character starts. In "\x81a", searching for "a" tries p 0 and then jumps to 2, so it finds
// nothing.
int WalkFind(const Text& haystack, const Text& needle, int start, bool ignoreCase) {
  const size_t from = Offset(start);
  // The start check comes before the empty-needle check: an empty needle gives -1 on an empty
  // haystack or past the end, and 1 otherwise, whatever the start.
  if (from >= haystack.size()) return -1;
  if (needle.empty()) return 1;
  for (size_t p = from; p + needle.size() <= haystack.size(); p += Width(haystack[p])) {
    if (MatchesAt(haystack, p, needle, ignoreCase)) return static_cast<int>(p) + 1;
  }
  return -1;
}

// An absent limit means no cap. Adjacent delimiters give empty pieces, but a trailing one is not
// kept: "a,,b" gives "a", "", "b", while "a," gives only "a".
TextArray WalkSplit(const Text& text, const Text& delimiter, std::optional<int> limit) {
  if (text.empty() || (limit && *limit <= 0)) return {};
  if (delimiter.empty()) return {text};
  TextArray pieces;
  size_t pieceStart = 0;
  for (size_t p = 0; p + delimiter.size() <= text.size();) {
    if (MatchesAt(text, p, delimiter, false)) {
      pieces.push_back(text.substr(pieceStart, p - pieceStart));
      p += delimiter.size();
      pieceStart = p;
      // Once the limit is reached the rest of the text is dropped: "a,b,c" with limit 2 gives "a",
      // "b".
      if (limit && pieces.size() == static_cast<size_t>(*limit)) return pieces;
    } else {
      if (p == text.size() - 1 && IsLead(text[p])) break;
      p += Width(text[p]);
    }
  }
  if (pieceStart < text.size()) pieces.push_back(text.substr(pieceStart));
  return pieces;
}

// Bytes before start are copied unchanged. A negative count never equals ++replaced, so it
// replaces every match. Here the flag means exact case, the reverse of WalkFind.
Text WalkReplace(const Text& text, const Text& target, const Text& replacement, int start,
                 int count, bool caseSensitive) {
  const size_t from = Offset(start);
  if (text.empty() || target.empty() || from >= text.size() || count == 0) return text;
  Text result = text.substr(0, from);
  size_t p = from;
  int replaced = 0;
  while (p + target.size() <= text.size()) {
    if (MatchesAt(text, p, target, !caseSensitive)) {
      result += replacement;
      p += target.size();
      if (++replaced == count) break;
    } else if (p == text.size() - 1 && IsLead(text[p])) {
      p = text.size();  // a dangling byte is not copied
    } else {
      // The lead and its second byte are copied together, so a replacement never splits a
      // character.
      result.append(text, p, Width(text[p]));
      p += Width(text[p]);
    }
  }
  return result + text.substr(p);
}

class RandomTexts {
 public:
  Text Next(size_t maxLength) {
    // Letters in both cases exercise folding. 0x81, 0xA1 and 0xB0 lead two-byte characters, and
    // 0x80 and the letters may also appear as second bytes.
    static const char kBytes[] = {'a',  'A',  'x',    'X',    ' ',    ',',
                                  '\r', '\n', '\x80', '\x81', '\xA1', '\xB0'};
    // The length is drawn from 0 to maxLength inclusive, so empty texts and needles occur.
    Text text(random_() % (maxLength + 1), ' ');
    for (char& c : text) c = kBytes[random_() % sizeof kBytes];
    return text;
  }
  // Both ends are included: Between(-1, 14) draws from 16 values.
  int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

 private:
  // The fixed seed makes every run draw the same texts, so a failure can be repeated.
  std::mt19937 random_{7};
};

TEST(CharWalkTest, SearchingPrimitivesAgreeWithAPlainWalk) {
  RandomTexts random;
  for (int round = 0; round < 20000; ++round) {
    const Text text = random.Next(12);
    const Text needle = random.Next(3);
    // A start from -1 to 14 covers values below 1 and values past the longest, 12-byte text.
    const int start = random.Between(-1, 14);
    const int count = random.Between(-1, 3);
    // In about a quarter of rounds (count 3) there is no limit. Otherwise the limit runs from -1
    // to 3, which takes in the no-pieces case.
    const std::optional<int> limit =
        count == 3 ? std::nullopt : std::optional<int>(random.Between(-1, 3));
    // The same flag means ignore case for FindText and exact case for ReplaceText, so each round
    // folds in one of the two.
    const bool flag = round % 2 == 0;
    SCOPED_TRACE(testing::PrintToString(text) + " / " + testing::PrintToString(needle) + " start " +
                 std::to_string(start) + " count " + std::to_string(count) + " limit " +
                 (limit ? std::to_string(*limit) : "none"));
    // ASSERT ends the test at the first disagreement, with the trace above naming the inputs.
    ASSERT_EQ(FindText(text, needle, start, flag), WalkFind(text, needle, start, flag));
    ASSERT_EQ(SplitText(text, needle, limit), WalkSplit(text, needle, limit));
    ASSERT_EQ(ReplaceText(text, needle, "-", start, count, flag),
              WalkReplace(text, needle, "-", start, count, flag));
  }
}

}  // namespace
