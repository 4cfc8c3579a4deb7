// What a report is made from: one stored run, domain by domain, with the
// keywords of each page as the window shows them (UTF-8), the pages that
// failed, and for each domain how its keywords changed since its previous
// run, where the store can compare the two; and the language the page is
// written in. Plain values: whoever reads the store fills them in (and
// compares harvests by the store's rule), and the report modules only read
// them.
#ifndef RUZIDUZ_REPORT_REPORT_INPUT_H_
#define RUZIDUZ_REPORT_REPORT_INPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ReportLanguage { kEnglish, kChinese };

// A run's state as the store names it (store/store_queries.h).
enum class ReportRunState { kFinished, kPartial, kUnfinished };

// The run reported: its heading, and the line under it.
struct ReportRun {
  std::int64_t id = 0;
  std::string started;    // UTC, "2026-12-13T09:30:00Z"
  bool byWindow = false;  // made by the window program, else by the batch command
  ReportRunState state = ReportRunState::kFinished;
  std::string rankHost;
};

struct ReportPage {
  int number = 1;
  std::vector<std::string> keywords;  // in page order, duplicates kept
  std::string failure;                // empty when the page was read
};

// The domain's keywords against its previous run.
struct KeywordChangesSince {
  std::int64_t run = 0;            // that run's id
  std::vector<std::string> added;  // new in this run, in page order, each once
  std::vector<std::string> lost;   // gone since that run, in its order, each once
};

struct ReportDomain {
  std::string name;  // UTF-8
  std::vector<ReportPage> pages;
  std::optional<KeywordChangesSince> changes;  // none: nothing to compare with
};

struct ReportInput {
  ReportLanguage language = ReportLanguage::kEnglish;
  ReportRun run;
  std::vector<ReportDomain> domains;
};

#endif  // RUZIDUZ_REPORT_REPORT_INPUT_H_
