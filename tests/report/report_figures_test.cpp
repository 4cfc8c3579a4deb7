// The report's numbers: pages and keywords per domain, the most shared
// keywords and the shared-keyword matrix.
#include "report/report_figures.h"

#include <gtest/gtest.h>

namespace {

ReportDomain Domain(std::string name, std::vector<std::vector<std::string>> pages) {
  ReportDomain domain{std::move(name), {}, std::nullopt};
  int number = 1;
  for (auto& keywords : pages) domain.pages.push_back({number++, std::move(keywords), ""});
  return domain;
}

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

TEST(LargestDomains, MostKeywordsGivenInListOrder) {
  std::vector<DomainFigures> figures(4);
  figures[0].keywords = 1;
  figures[1].keywords = 5;
  figures[2].keywords = 3;
  figures[3].keywords = 3;  // tied with 2, later in the list
  EXPECT_EQ(LargestDomains(figures, 2), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(LargestDomains(figures, 9), (std::vector<std::size_t>{0, 1, 2, 3}));
}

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
