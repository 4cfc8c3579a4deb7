// A report as the files it is written to: the page, and beside it, when
// the page's domain table is cut short by its limits, the file of every
// domain row that the page links to. Paths are as the caller gives them;
// the page links the file by its name alone, so the two move together.
// Thread-safe (no state).
#ifndef RUZIDUZ_REPORT_REPORT_FILES_H_
#define RUZIDUZ_REPORT_REPORT_FILES_H_

#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report_input.h"

struct ReportFile {
  std::string path;
  std::string bytes;
};

// The files of input's report for a page at pagePath, the page last. The
// domain file is named after the page: "NAME-domains.csv" beside
// "NAME.html" (or beside "NAME.htm", or beside any other name whole).
// limits.domainFile is set here; the rest of limits is the caller's.
std::vector<ReportFile> ReportFiles(const ReportInput& input, const std::string& pagePath,
                                    ReportLimits limits);

#endif  // RUZIDUZ_REPORT_REPORT_FILES_H_
