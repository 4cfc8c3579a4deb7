// The numbers a report shows, worked out from its input: each domain's
// pages and keywords, the keywords most domains share, and how many
// keywords pairs of domains share.
//
// Keywords are compared as shown: two keywords are the same when their
// UTF-8 bytes are, as --unique compares them. Pure functions of their
// input; thread-safe.
#ifndef RUZIDUZ_REPORT_REPORT_FIGURES_H_
#define RUZIDUZ_REPORT_REPORT_FIGURES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_input.h"

struct DomainFigures {
  std::size_t pagesRead = 0;
  std::size_t pagesFailed = 0;
  std::size_t keywords = 0;  // every keyword of every page, duplicates kept
  std::size_t distinctKeywords = 0;
};

// One entry for each domain of input, in its order.
std::vector<DomainFigures> FiguresByDomain(const ReportInput& input);

struct SharedKeyword {
  std::string keyword;
  std::size_t domains = 0;  // how many domains have it at least once
};

// The keywords that two domains or more have, the most widely shared first,
// then in order of first appearance; at most limit of them.
std::vector<SharedKeyword> MostSharedKeywords(const ReportInput& input, std::size_t limit);

// The indexes of at most limit domains with the most keywords (ties in list
// order), given back in list order.
std::vector<std::size_t> LargestDomains(const std::vector<DomainFigures>& figures,
                                        std::size_t limit);

// LargestDomains, and besides them at most failedLimit domains with failed
// pages (the first in list order), so that a failure keeps its mark on a
// chart of the largest; all given back in list order.
std::vector<std::size_t> LargestAndFailedDomains(const std::vector<DomainFigures>& figures,
                                                 std::size_t limit, std::size_t failedLimit);

// How many distinct keywords each pair of the given domains shares, as a
// square matrix in the order of domains, row by row; a domain with itself
// gives its own distinct keywords.
std::vector<std::size_t> SharedKeywordMatrix(const ReportInput& input,
                                             const std::vector<std::size_t>& domains);

#endif  // RUZIDUZ_REPORT_REPORT_FIGURES_H_
