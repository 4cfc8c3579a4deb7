// The HTML report of a run: one self-contained UTF-8 file that opens
// offline. Its charts are inline SVG made here; its two tables (domains,
// and every keyword with its domain and page) are drawn by a small script
// in the page from JSON data in the page, a page of rows at a time, so a run
// of 300,000 keywords never becomes 300,000 table rows. A content security
// policy in the page forbids every fetch, so nothing can leave the machine.
//
// Sections: a summary; the domains with failed pages and why, listed in
// the open; keywords per domain (bar chart, failed pages marked); the
// domains table; keywords shared by pairs of domains (heat map); new
// and lost keywords against each domain's previous run; the keywords most
// domains share; the keyword table, which can be searched and sorted. A
// section with nothing to show says so. Large runs chart the domains with
// the most keywords or changes and say how many are left out of the chart,
// though the bar chart keeps domains with failed pages. The tables hold
// every domain and keyword up to their limits (below).
//
// Every word of the page, its charts' and its script's is in the input's
// language (report/report_texts.h), and the page's lang attribute says
// which; keywords, domains and the store's failure reasons are shown as
// they are. Numbers are grouped by threes with commas, as both languages
// write them.
//
// The page stays light whatever the run's size: past the limits it is
// given, its domain table holds the first domains of the list and names
// the file beside it that holds every row (DomainTableCsv), and its keyword
// table holds the keywords of the first pages and names the command that
// gives every one.
//
// Opening the file with "#search=TEXT" fills in the keyword table's search.
// Thread-safe (no state).
#ifndef RUZIDUZ_REPORT_HTML_REPORT_H_
#define RUZIDUZ_REPORT_HTML_REPORT_H_

#include <cstddef>
#include <string>

#include "report/report_input.h"

// What the page's tables hold at most, and where it sends readers for the
// rest.
struct ReportLimits {
  std::size_t domains = 50000;    // rows of the domain table
  std::size_t keywords = 200000;  // keywords of the keyword table, whole pages
  std::string domainFile;         // the file of every domain row, as the page links it
  std::string keywordCommand;     // the command that gives every keyword
};

// The whole page.
std::string HtmlReport(const ReportInput& input, const ReportLimits& limits = {});

// Every row of the domain table, as a spreadsheet opens it: CSV (fields
// quoted where they hold a comma, a quote or a line break, quotes doubled;
// CR LF after each row) in UTF-8 behind a byte-order mark, the header in
// the input's language, a new or lost count empty where the domain was
// not compared.
std::string DomainTableCsv(const ReportInput& input);

#endif  // RUZIDUZ_REPORT_HTML_REPORT_H_
