// The report's numbers: pages and keywords per domain, the most shared
// keywords and the shared-keyword matrix.
#include "report/report_figures.h"

#include <gtest/gtest.h>

namespace {

// Pages are numbered from 1 in the order given, with no failure and no changes, so a test adds any
// failed page itself.
ReportDomain Domain(std::string name, std::vector<std::vector<std::string>> pages) {
  ReportDomain domain{std::move(name), {}, std::nullopt};
  int number = 1;
  for (auto& keywords : pages) domain.pages.push_back({number++, std::move(keywords), ""});
  return domain;
}

// a.com counts repeats in keywords (x, y, x, z, y gives 5) but not in distinctKeywords (x, y, z
// gives 3). b.com's page with a failure counts in pagesFailed, not pagesRead.
TEST(FiguresByDomain, PagesAndKeywords) {
  ReportInput input;
  input.domains = {
      Domain("a.com", {{"x", "y", "x"}, {"z", "y"}}),
      Domain("b.com", {{"x"}}),
  };
  input.domains[1].pages.push_back({2, {}, "HTTP 500"});
  const std::vector<DomainFigures> figures = FiguresByDomain(input);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].pagesRead, 2u);
  EXPECT_EQ(figures[0].pagesFailed, 0u);
  EXPECT_EQ(figures[0].keywords, 5u);
  EXPECT_EQ(figures[0].distinctKeywords, 3u);
  EXPECT_EQ(figures[1].pagesRead, 1u);
  EXPECT_EQ(figures[1].pagesFailed, 1u);
}

// "two" repeated in a counts as one domain. "two" and "other-two" both reach 2 domains, and "two"
// ranks first because it appears in a, before b. "only-a" is dropped for being in one domain.
TEST(MostSharedKeywords, MostDomainsFirstThenFirstSeen) {
  ReportInput input;
  input.domains = {
      Domain("a", {{"only-a", "two", "three", "two"}}),
      Domain("b", {{"other-two", "three", "two"}}),
      Domain("c", {{"three", "other-two"}}),
  };
  const std::vector<SharedKeyword> shared = MostSharedKeywords(input, 10);
  ASSERT_EQ(shared.size(), 3u);  // only-a is in one domain
  EXPECT_EQ(shared[0].keyword, "three");
  EXPECT_EQ(shared[0].domains, 3u);
  EXPECT_EQ(shared[1].keyword, "two");  // seen before other-two
  EXPECT_EQ(shared[1].domains, 2u);
  EXPECT_EQ(shared[2].keyword, "other-two");
  EXPECT_EQ(MostSharedKeywords(input, 1).size(), 1u);
}

// The chosen indices come back in list order, not by size: with limit 9 domain 0, the smallest, is
// still first. Between the two domains tied at 3, the earlier one, 2, wins.
TEST(LargestDomains, MostKeywordsGivenInListOrder) {
  std::vector<DomainFigures> figures(4);
  figures[0].keywords = 1;
  figures[1].keywords = 5;
  figures[2].keywords = 3;
  figures[3].keywords = 3;  // tied with 2, later in the list
  EXPECT_EQ(LargestDomains(figures, 2), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(LargestDomains(figures, 9), (std::vector<std::size_t>{0, 1, 2, 3}));
}

// The largest two are 1 and 2. The failed domains are 0, 1, 4 and 5; domain 1 is already shown and
// does not use the failed limit. So a failed limit of 2 adds only 0 and 4.
TEST(LargestAndFailedDomains, FailedDomainsJoinTheLargest) {
  // Keywords and failed pages of six domains; 1 and 2 are the largest.
  std::vector<DomainFigures> figures(6);
  const std::size_t keywords[] = {1, 9, 8, 2, 0, 3};
  const std::size_t failed[] = {1, 1, 0, 0, 2, 1};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    figures[i].keywords = keywords[i];
    figures[i].pagesFailed = failed[i];
  }
  static const struct {
    const char* name;
    std::size_t limit, failedLimit;
    std::vector<std::size_t> shown;
  } cases[] = {
      {"every failed domain joins", 2, 9, {0, 1, 2, 4, 5}},
      {"the first failed ones, up to their limit", 2, 2, {0, 1, 2, 4}},
      {"no room for failed ones", 2, 0, {1, 2}},
      {"a failed domain among the largest counts once", 9, 9, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LargestAndFailedDomains(figures, c.limit, c.failedLimit), c.shown) << c.name;
  }
}

// Row-major over the given indices. The diagonal is a domain's distinct keywords (a: x, y gives
// 2), and each other cell is the distinct keywords the pair shares (a and b share y).
TEST(SharedKeywordMatrix, DistinctKeywordsOfEachPair) {
  ReportInput input;
  input.domains = {
      Domain("a", {{"x", "y", "y"}}),
      Domain("b", {{"y", "z"}}),
      Domain("c", {{"q"}}),
  };
  EXPECT_EQ(SharedKeywordMatrix(input, {0, 1, 2}), (std::vector<std::size_t>{2, 1, 0,  //
                                                                             1, 2, 0,  //
                                                                             0, 0, 1}));
  EXPECT_EQ(SharedKeywordMatrix(input, {1}), (std::vector<std::size_t>{2}));
}

}  // namespace
