#include "harvest/keyword_comparison.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::vector<std::string_view> Distinct(const std::vector<std::string>& keywords) {
  KeywordSet seen;
  std::vector<std::string_view> distinct;
  AppendDistinct(keywords, seen, distinct);
  return distinct;
}

}  // namespace

void AppendDistinct(const std::vector<std::string>& keywords, KeywordSet& seen,
                    std::vector<std::string_view>& distinct) {
  for (const std::string& keyword : keywords) {
    if (seen.insert(keyword).second) distinct.push_back(keyword);
  }
}

KeywordChanges CompareKeywords(const std::vector<std::string>& from,
                               const std::vector<std::string>& to) {
  const KeywordSet before(from.begin(), from.end());
  const KeywordSet after(to.begin(), to.end());
  KeywordChanges changes;
  for (const std::string_view keyword : Distinct(to)) {
    if (!before.count(keyword)) changes.added.emplace_back(keyword);
  }
  for (const std::string_view keyword : Distinct(from)) {
    if (!after.count(keyword)) changes.lost.emplace_back(keyword);
  }
  return changes;
}

std::vector<GapKeyword> KeywordGap(
    const std::vector<std::string>& own,
    const std::vector<const std::vector<std::string>*>& competitors) {
  const KeywordSet owned(own.begin(), own.end());
  std::vector<GapKeyword> gap;
  std::unordered_map<std::string_view, std::size_t> place;  // keyword -> gap[i]
  for (std::size_t c = 0; c < competitors.size(); ++c) {
    for (const std::string_view keyword : Distinct(*competitors[c])) {
      if (owned.count(keyword)) continue;
      const auto [at, added] = place.try_emplace(keyword, gap.size());
      if (added) gap.push_back({std::string(keyword), {}});
      std::vector<std::size_t>& holders = gap[at->second].competitors;
      if (holders.empty() || holders.back() != c) holders.push_back(c);
    }
  }
  std::stable_sort(gap.begin(), gap.end(), [](const GapKeyword& a, const GapKeyword& b) {
    return a.competitors.size() > b.competitors.size();
  });
  return gap;
}
