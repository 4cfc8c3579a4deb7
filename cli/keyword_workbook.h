// The harvest as an Excel workbook (--xlsx): a "keywords" sheet of domain,
// page and keyword rows, the same rows and characters as --tsv writes but
// unescaped, and a "summary" sheet of one row a domain line: the domain,
// its pages read, its pages failed and its rows in the keywords sheet.
//
// Pages must come in the order the run reports them: domain by domain, each
// domain's first page first. Not thread-safe.
#ifndef RUZIDUZ_CLI_KEYWORD_WORKBOOK_H_
#define RUZIDUZ_CLI_KEYWORD_WORKBOOK_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "cli/keyword_output.h"
#include "harvest/page_reader.h"
#include "report/workbook.h"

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

  KeywordWriter writer_;
  Workbook workbook_;
  int keywordSheet_ = -1;  // none yet
  int summarySheet_ = -1;
  std::optional<DomainSummary> current_;
};

#endif  // RUZIDUZ_CLI_KEYWORD_WORKBOOK_H_
