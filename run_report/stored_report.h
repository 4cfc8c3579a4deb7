// The report of a stored run, read from the store: the input of
// report/html_report.h for a run's domains, with the keywords of every page
// as the window shows them, the pages that failed, and each domain's new and
// lost keywords against its previous run (compared by the store, as the
// batch command's changes subcommand compares them). Both programs report
// through here: `ruziduz-cli report` and the window's menu.
//
// Reads only; not thread-safe, as the store.
#ifndef RUZIDUZ_RUN_REPORT_STORED_REPORT_H_
#define RUZIDUZ_RUN_REPORT_STORED_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "report/html_report.h"
#include "report/report_input.h"
#include "store/store_queries.h"

// A time of the store (milliseconds since 1970) in UTC, as
// "2026-12-13T09:30:00Z".
std::string UtcTime(std::int64_t ms);

// The report of run over the domains of its list that are named, in list
// order, or over every domain when none is named, in language. Fails with
// "DOMAIN: not in run N" for a named domain the run's list lacks, or with
// the store's reason.
Result<ReportInput> StoredReportInput(HarvestStore& store, const RunSummary& run,
                                      const std::vector<Text>& named, ReportLanguage language);

// Writes the files input's report links beside a page at pagePath (the
// domain file, when limits cut the page's table short) and gives the
// page's bytes for the caller to write last. Fails with the first file
// that cannot be written, which is left as it was.
Result<std::string> WriteFilesBesidePage(const ReportInput& input, const std::string& pagePath,
                                         const ReportLimits& limits);

#endif  // RUZIDUZ_RUN_REPORT_STORED_REPORT_H_
