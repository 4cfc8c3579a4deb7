/*
 * Derives the report's counts from its input: page and keyword figures per domain, the keywords
 * most domains share, which domains a chart shows, and the shared-keyword counts between pairs of
 * domains for the heat map. Every distinct-keyword count goes through DistinctKeywords, which
 * collects a domain's keywords across its pages into a KeywordSet. The functions that choose
 * domains return them as ascending indexes into input.domains, the form SharedKeywordMatrix takes.
 * MostSharedKeywords copies the keywords it chooses into strings.
 */
#include "report/report_figures.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "harvest/keyword_comparison.h"

namespace {

// A domain's distinct keywords in page order; seen gets each of them.
std::vector<std::string_view> DistinctKeywords(const ReportDomain& domain, KeywordSet& seen) {
  std::vector<std::string_view> distinct;
  for (const ReportPage& page : domain.pages) AppendDistinct(page.keywords, seen, distinct);
  return distinct;
}

}  // namespace

std::vector<DomainFigures> FiguresByDomain(const ReportInput& input) {
  std::vector<DomainFigures> all;
  all.reserve(input.domains.size());
  for (const ReportDomain& domain : input.domains) {
    DomainFigures figures;
    for (const ReportPage& page : domain.pages) {
      // A page whose failure text is empty counts as read, and any other page as failed. keywords
      // adds every page's list with repeats, while distinctKeywords counts each keyword once.
      ++(page.failure.empty() ? figures.pagesRead : figures.pagesFailed);
      figures.keywords += page.keywords.size();
    }
    KeywordSet current;
    const std::vector<std::string_view> distinct = DistinctKeywords(domain, current);
    figures.distinctKeywords = distinct.size();
    all.push_back(std::move(figures));
  }
  return all;
}

std::vector<SharedKeyword> MostSharedKeywords(const ReportInput& input, std::size_t limit) {
  struct Count {
    std::size_t domains = 0;
    std::size_t first = 0;  // order of first appearance
  };
  std::unordered_map<std::string_view, Count> counts;
  for (const ReportDomain& domain : input.domains) {
    KeywordSet seen;
    for (const std::string_view keyword : DistinctKeywords(domain, seen)) {
      // counts.size() is taken before the insert, so first is the number of distinct keywords met
      // before this one. The seen set is fresh for each domain, so a domain adds at most one to
      // domains.
      Count& count = counts.try_emplace(keyword, Count{0, counts.size()}).first->second;
      ++count.domains;
    }
  }
  std::vector<std::pair<std::string_view, Count>> shared;
  for (const auto& entry : counts) {
    // Only keywords held by two or more domains are kept. They are ordered by more domains first,
    // then by first appearance, and only the first limit of them are sorted.
    if (entry.second.domains >= 2) shared.push_back(entry);
  }
  const auto before = [](const auto& a, const auto& b) {
    if (a.second.domains != b.second.domains) return a.second.domains > b.second.domains;
    return a.second.first < b.second.first;
  };
  const std::size_t kept = std::min(limit, shared.size());
  std::partial_sort(shared.begin(), shared.begin() + kept, shared.end(), before);
  std::vector<SharedKeyword> result;
  for (std::size_t i = 0; i < kept; ++i) {
    result.push_back({std::string(shared[i].first), shared[i].second.domains});
  }
  return result;
}

std::vector<std::size_t> LargestDomains(const std::vector<DomainFigures>& figures,
                                        std::size_t limit) {
  std::vector<std::size_t> order(figures.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps list order among equal counts, and the final sort puts the chosen
  // indexes back in list order. Keyword counts 5, 9, 5, 2 with limit 2 give 1 then 0, returned as
  // 0, 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return figures[a].keywords > figures[b].keywords;
  });
  order.resize(std::min(limit, order.size()));
  std::sort(order.begin(), order.end());
  return order;
}

std::vector<std::size_t> LargestAndFailedDomains(const std::vector<DomainFigures>& figures,
                                                 std::size_t limit, std::size_t failedLimit) {
  std::vector<std::size_t> shown = LargestDomains(figures, limit);
  const std::size_t largest = shown.size();
  // The binary search relies on the first part being sorted. The indexes added are ascending too,
  // so inplace_merge leaves one ascending list: largest 0, 1, failed domain 3 and failedLimit 1
  // give 0, 1, 3.
  for (std::size_t i = 0; i < figures.size() && shown.size() - largest < failedLimit; ++i) {
    if (figures[i].pagesFailed > 0 &&
        !std::binary_search(shown.begin(), shown.begin() + largest, i)) {
      shown.push_back(i);
    }
  }
  std::inplace_merge(shown.begin(), shown.begin() + largest, shown.end());
  return shown;
}

std::vector<std::size_t> SharedKeywordMatrix(const ReportInput& input,
                                             const std::vector<std::size_t>& domains) {
  std::vector<KeywordSet> sets(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i) {
    DistinctKeywords(input.domains[domains[i]], sets[i]);
  }
  const std::size_t n = domains.size();
  // The matrix is n by n in row-major order. The diagonal holds each domain's distinct keyword
  // count. Entry i*n+j, equal to j*n+i, holds the keywords that domains[i] and domains[j] share,
  // counted by looking up the smaller set's keywords in the larger one.
  std::vector<std::size_t> matrix(n * n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    matrix[i * n + i] = sets[i].size();
    for (std::size_t j = i + 1; j < n; ++j) {
      const KeywordSet& small = sets[i].size() <= sets[j].size() ? sets[i] : sets[j];
      const KeywordSet& large = &small == &sets[i] ? sets[j] : sets[i];
      std::size_t shared = 0;
      for (const std::string_view keyword : small) shared += large.contains(keyword) ? 1 : 0;
      matrix[i * n + j] = matrix[j * n + i] = shared;
    }
  }
  return matrix;
}
