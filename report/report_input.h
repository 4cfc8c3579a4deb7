// What a report is made from: one stored run, domain by domain, with the
// keywords of each page as the window shows them (UTF-8), the pages that
// failed, and for each domain how its keywords changed since its previous
// run, where the store can compare the two. Plain values: whoever reads the
// store fills them in (and compares harvests by the store's rule), and the
// report modules only read them.
#ifndef RUZIDUZ_REPORT_REPORT_INPUT_H_
#define RUZIDUZ_REPORT_REPORT_INPUT_H_

#include <optional>
#include <string>
#include <vector>

struct ReportPage {
  int number = 1;
  std::vector<std::string> keywords;  // in page order, duplicates kept
  std::string failure;                // empty when the page was read
};

// The domain's keywords against its previous run.
struct KeywordChangesSince {
  std::string run;                 // how the report names that run ("run 3")
  std::vector<std::string> added;  // new in this run, in page order, each once
  std::vector<std::string> lost;   // gone since that run, in its order, each once
};

struct ReportDomain {
  std::string name;  // UTF-8
  std::vector<ReportPage> pages;
  std::optional<KeywordChangesSince> changes;  // none: nothing to compare with
};

struct ReportInput {
  std::string title;        // "run 12", shown as the page's heading
  std::string description;  // one line under it: when, which program
  std::vector<ReportDomain> domains;
};

#endif  // RUZIDUZ_REPORT_REPORT_INPUT_H_
