// The harvest as an Excel workbook (the batch command's --xlsx, its show
// --xlsx, the window's Excel export): a "keywords" sheet of domain,
// page and keyword rows, the same rows and characters as --tsv writes but
// unescaped, and a "summary" sheet of one row a domain line: the domain,
// its pages read, its pages failed and its rows in the keywords sheet.
//
// Pages must come in the order the run reports them: domain by domain, each
// domain's first page first. Not thread-safe.
#ifndef RUZIDUZ_RUN_REPORT_KEYWORD_WORKBOOK_H_
#define RUZIDUZ_RUN_REPORT_KEYWORD_WORKBOOK_H_

#include <optional>
#include <string>

#include <cstdint>

#include "base/result.h"
#include "harvest/page_reader.h"
#include "harvest/shown_keywords.h"
#include "report/workbook.h"
#include "store/harvest_store.h"

class KeywordWorkbook {
 public:
  // Close writes the workbook to path. unique as for --unique.
  KeywordWorkbook(const std::string& path, bool unique);

  // Fails when a row cannot be written (a keyword longer than a cell holds,
  // no room for the temporary files); the workbook then takes no more.
  Status AddPage(const PageResult& page);

  // Writes the summary and the file. Fails with the reason.
  Status Close();

 private:
  // Adds the two sheets once; fails as AddPage does.
  Status AddSheets();
  Status WriteSummaryRow();

  struct DomainSummary {
    std::string domain;
    long long pagesRead = 0, pagesFailed = 0, keywords = 0;
  };

  KeptShownKeywords kept_;
  Workbook workbook_;
  int keywordSheet_ = -1;  // none yet
  int summarySheet_ = -1;
  std::optional<DomainSummary> current_;
};

// The stored run as KeywordWorkbook writes it, with the run's own unique,
// its pages in the order the run delivered them, written to path. Fails
// with the store's or the workbook's reason.
Status WriteStoredRunWorkbook(HarvestStore& store, std::int64_t run, bool unique,
                              const std::string& path);

#endif  // RUZIDUZ_RUN_REPORT_KEYWORD_WORKBOOK_H_
