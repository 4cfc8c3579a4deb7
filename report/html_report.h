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
// though the bar chart keeps domains with failed pages; the tables always
// hold every domain and keyword.
//
// Every word of the page, its charts' and its script's is in the input's
// language (report/report_texts.h), and the page's lang attribute says
// which; keywords, domains and the store's failure reasons are shown as
// they are. Numbers are grouped by threes with commas, as both languages
// write them.
//
// Opening the file with "#search=TEXT" fills in the keyword table's search.
// Thread-safe (no state).
#ifndef RUZIDUZ_REPORT_HTML_REPORT_H_
#define RUZIDUZ_REPORT_HTML_REPORT_H_

#include <string>

#include "report/report_input.h"

// The whole page.
std::string HtmlReport(const ReportInput& input);

#endif  // RUZIDUZ_REPORT_HTML_REPORT_H_
