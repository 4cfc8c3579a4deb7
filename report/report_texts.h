// The words of the report page in each language it is written in: one
// table, a row a text, English and Simplified Chinese side by side, so that
// no text exists in one language only. The page, its charts and the script
// in the page (which gets its texts as data) all take their words from here.
//
// A text with values holds {1}, {2}... where they go, in the order its
// language needs them. Texts are UTF-8 and not escaped: the caller escapes
// them for where they go, values included. Thread-safe (constant data).
#ifndef RUZIDUZ_REPORT_REPORT_TEXTS_H_
#define RUZIDUZ_REPORT_REPORT_TEXTS_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "report/report_input.h"

enum class ReportText {
  kHtmlLanguage,  // the page's lang attribute
  kPageTitle,
  kRunName,
  kStartedByBatchCommand,
  kStartedByWindow,
  kFinished,
  kPartial,
  kUnfinished,
  // The summary, and the domain table's columns of the same figures.
  kDomains,
  kPagesRead,
  kPagesFailed,
  kDomainsWithFailedPages,
  kKeywords,
  // The failed pages.
  kFailedPagesHeading,
  kFailedPageCount,
  kDomainCount,
  kFailedPagesInDomains,
  kAfterDomainName,
  kReasonOnPages,
  kPageNumberSeparator,
  kReasonSeparator,
  kMoreFailedDomains,
  // Keywords per domain.
  kKeywordsPerDomain,
  kNoDomains,
  kLargestDomainsOfAll,
  kAndMoreWithFailedPages,
  kKeywordsOfDomain,
  kTooltipWithMark,
  // Keywords shared by two domains.
  kSharedByTwo,
  kFewerThanTwoDomains,
  kLargestDomainsShown,
  kHeatMapNote,
  kDistinctKeywordsOfDomain,
  kKeywordsSharedByPair,
  // New and lost keywords.
  kChangesHeading,
  kNothingCompared,
  kMostChangedDomains,
  kChangeChartTitle,
  kLostLegend,
  kNewLegend,
  kLostTooltip,
  kNewTooltip,
  kChangeSummary,
  kNewKeywordList,
  kLostKeywordList,
  kAndMore,
  // Keywords most domains share.
  kMostSharedHeading,
  kNoSharedKeyword,
  kMostSharedNote,
  kDomainsOfKeyword,
  // The tables.
  kDomainsHeading,
  kEveryKeywordHeading,
  kSearchPlaceholder,
  kSearchTheDomains,
  kSearchTheKeywords,
  kFirstPage,
  kPreviousPage,
  kNextPage,
  kLastPage,
  kTablesNeedScript,
  // The script's.
  kColumnDomain,
  kColumnDistinct,
  kColumnNew,
  kColumnLost,
  kColumnPage,
  kColumnKeyword,
  kNoRowsMatch,
  kRowsOfAll,
  kRowsOfFound,
  kSortHint,

  kDomainTableCapped,
  kKeywordTableCapped,
  kCount  // not a text: how many there are
};

// The text in language with {1}, {2}... replaced by values in turn. A value
// goes in as it is (a "{1}" inside a value stays); a {N} with no value
// stays as written, so with no values the text comes back whole.
std::string Said(ReportLanguage language, ReportText text,
                 std::initializer_list<std::string_view> values = {});

// Said, for a text about count things: in English its singular form when
// count is 1 and its plural otherwise; Chinese has one form.
std::string SaidOf(ReportLanguage language, std::size_t count, ReportText text,
                   std::initializer_list<std::string_view> values);

#endif  // RUZIDUZ_REPORT_REPORT_TEXTS_H_
