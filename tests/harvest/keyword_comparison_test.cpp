// The comparisons of shown keyword lists: the gap against competitors, and
// the changes from one harvest to another.
#include "harvest/keyword_comparison.h"

#include <gtest/gtest.h>

namespace {

using Keywords = std::vector<std::string>;

TEST(KeywordGap, MostCompetitorsFirstThenFirstAppearance) {
  const struct {
    const char* name;
    Keywords own;
    std::vector<Keywords> competitors;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> gap;
  } cases[] = {
      {"counted, then in order of appearance",
       {"a", "b"},
       {{"b", "c", "d"}, {"e", "d", "c", "c"}},
       {{"c", {0, 1}}, {"d", {0, 1}}, {"e", {1}}}},
      {"nothing missing", {"a", "b"}, {{"b"}, {"a"}}, {}},
      {"repeats on one competitor count once", {}, {{"x", "x", "y"}}, {{"x", {0}}, {"y", {0}}}},
      {"a later competitor can rank a keyword first",
       {},
       {{"p"}, {"q", "p"}, {"q"}},
       {{"p", {0, 1}}, {"q", {1, 2}}}},
  };
  for (const auto& c : cases) {
    std::vector<const Keywords*> competitors;
    for (const Keywords& k : c.competitors) competitors.push_back(&k);
    const std::vector<GapKeyword> gap = KeywordGap(c.own, competitors);
    ASSERT_EQ(gap.size(), c.gap.size()) << c.name;
    for (std::size_t i = 0; i < gap.size(); ++i) {
      EXPECT_EQ(gap[i].keyword, c.gap[i].first) << c.name;
      EXPECT_EQ(gap[i].competitors, c.gap[i].second) << c.name << " " << gap[i].keyword;
    }
  }
}

TEST(CompareKeywords, NewThenLostEachOnceInTheirOwnOrder) {
  const struct {
    const char* name;
    Keywords from, to, added, lost;
  } cases[] = {
      {"gained and lost", {"a", "b", "c"}, {"d", "b", "a", "e"}, {"d", "e"}, {"c"}},
      {"repeats count once", {"a", "a", "x"}, {"y", "y", "a"}, {"y"}, {"x"}},
      {"nothing changed", {"a", "b"}, {"b", "a", "b"}, {}, {}},
      {"from nothing", {}, {"a"}, {"a"}, {}},
  };
  for (const auto& c : cases) {
    const KeywordChanges changes = CompareKeywords(c.from, c.to);
    EXPECT_EQ(changes.added, c.added) << c.name;
    EXPECT_EQ(changes.lost, c.lost) << c.name;
  }
}

}  // namespace
