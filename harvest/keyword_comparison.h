// Comparisons of keyword lists in their shown form (harvest/shown_keywords.h),
// with nothing stored behind them: each keyword once in order of first
// appearance, what one harvest gained and lost against another, and what
// competitors have that a domain lacks. The store's queries and the
// report's figures count keywords by these rules.
#ifndef RUZIDUZ_HARVEST_KEYWORD_COMPARISON_H_
#define RUZIDUZ_HARVEST_KEYWORD_COMPARISON_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using KeywordSet = std::unordered_set<std::string_view>;

// Appends to distinct each keyword of keywords that seen does not hold yet,
// in order, and adds it to seen. The views point into keywords.
void AppendDistinct(const std::vector<std::string>& keywords, KeywordSet& seen,
                    std::vector<std::string_view>& distinct);

// What changed from one harvest's keywords to a later one's: the keywords
// new in `to` in its order, then those lost since `from` in from's order,
// each once.
struct KeywordChanges {
  std::vector<std::string> added;
  std::vector<std::string> lost;
};
KeywordChanges CompareKeywords(const std::vector<std::string>& from,
                               const std::vector<std::string>& to);

// A keyword some competitors have and the domain lacks, and which ones have
// it (their places in the competitor list, ascending).
struct GapKeyword {
  std::string keyword;
  std::vector<std::size_t> competitors;
};
// The gap of own against competitors: most competitors first, then in order
// of first appearance (competitor by competitor, keyword order).
std::vector<GapKeyword> KeywordGap(const std::vector<std::string>& own,
                                   const std::vector<const std::vector<std::string>*>& competitors);

#endif  // RUZIDUZ_HARVEST_KEYWORD_COMPARISON_H_
