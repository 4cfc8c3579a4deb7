/*
 * Builds the keyword workbook one page at a time. AddPage adds both sheets on first use and writes
 * a keywords-sheet row for each kept keyword. It also tallies the current domain in current_,
 * whose summary row is written when a new domain starts and once more by Close before the file is
 * saved. WriteStoredRunWorkbook feeds it a stored run's pages in their stored order.
 */
#include "run_report/keyword_workbook.h"

#include <utility>

#include "store/store_queries.h"
#include "text/unicode_text.h"

KeywordWorkbook::KeywordWorkbook(const std::string& path, bool unique)
    : kept_(unique), workbook_(path) {}

Status KeywordWorkbook::AddSheets() {
  // summarySheet_ is set only after both sheets are added, so a value of 0 or more means AddSheets
  // already succeeded.
  if (summarySheet_ >= 0) return {};
  Result<int> keywords = workbook_.AddSheet("keywords", {{"domain"}, {"page", true}, {"keyword"}});
  if (!keywords) return keywords.failure();
  Result<int> summary = workbook_.AddSheet(
      "summary", {{"domain"}, {"pages read", true}, {"pages failed", true}, {"keywords", true}});
  if (!summary) return summary.failure();
  keywordSheet_ = *keywords;
  summarySheet_ = *summary;
  return {};
}

Status KeywordWorkbook::AddPage(const PageResult& page) {
  // A domain's pages start with its first: a new summary row, even for a
  // domain line that repeats the one before. A stored run cut short may
  // lack a first page; a new domain still starts a row.
  if (Status added = AddSheets(); !added) return added;
  // The domain as the user wrote it.
  const std::string domain = ShownUtf8(page.request.domain);
  if (page.request.page == 1 || !current_ || current_->domain != domain) {
    if (Status written = WriteSummaryRow(); !written) return written;
    current_ = DomainSummary{domain};
  }
  // A page with any failure text counts as failed, any other as read; its kept keywords get rows
  // either way.
  ++(page.failure.empty() ? current_->pagesRead : current_->pagesFailed);
  for (std::string& keyword : kept_.Of(page.keywords)) {
    if (Status added = workbook_.AddRow(
            keywordSheet_,
            {current_->domain, static_cast<long long>(page.request.page), std::move(keyword)});
        !added) {
      return added;
    }
    ++current_->keywords;
  }
  return {};
}

Status KeywordWorkbook::WriteSummaryRow() {
  if (!current_) return {};
  // current_ is emptied as its row is taken, so the same summary is never written twice.
  const DomainSummary summary = *std::exchange(current_, std::nullopt);
  return workbook_.AddRow(
      summarySheet_, {summary.domain, summary.pagesRead, summary.pagesFailed, summary.keywords});
}

Status KeywordWorkbook::Close() {
  if (Status added = AddSheets(); !added) return added;
  if (Status written = WriteSummaryRow(); !written) return written;
  return workbook_.Close();
}

Status WriteStoredRunWorkbook(HarvestStore& store, std::int64_t run, bool unique,
                              const std::string& path) {
  KeywordWorkbook workbook(path, unique);
  Status written;
  const Status read = ForEachStoredPage(store, run, [&](StoredPage&& stored) {
    // After the first page that fails to write, later pages are skipped, but the store is still
    // read to its end; a store failure is reported before the workbook's.
    if (written) written = workbook.AddPage(stored.page);
  });
  if (!read) return read;
  if (!written) return written;
  return workbook.Close();
}
