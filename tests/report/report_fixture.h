// A small run for the report's tests: Chinese keywords, keywords that are
// markup, script or formulas, a failed page, and changes since an earlier
// run for some domains.
#ifndef RUZIDUZ_TESTS_REPORT_REPORT_FIXTURE_H_
#define RUZIDUZ_TESTS_REPORT_REPORT_FIXTURE_H_

#include "report/report_input.h"

// Keywords that must show as their own characters, never as markup.
inline const char kScriptKeyword[] = "</script><script>document.title='owned'</script>";
inline const char kLineSeparatorKeyword[] =
    "a\xE2\x80\xA8"
    "b";  // U+2028 inside

inline ReportInput SmallReportInput() {
  ReportInput input;
  input.run = {7, "2026-12-13T01:00:00Z", false, ReportRunState::kFinished, "rank.example.com"};
  input.domains = {
      {"a.com",
       {{1, {"西安手机游戏", "公众号视频", "瑜伽公司", "=1+1"}, ""},
        {2, {"瑜伽公司", "网站优化大全", kScriptKeyword}, ""}},
       KeywordChangesSince{
           5, {"公众号视频", "=1+1", "网站优化大全", kScriptKeyword}, {"旧关键词"}}},
      {"b.com",
       {{1, {"西安手机游戏", "瑜伽公司", kScriptKeyword}, ""}, {2, {}, "HTTP 500"}},
       std::nullopt},
      {"中文.cn",
       {{1, {"西安手机游戏", "网站优化大全", kLineSeparatorKeyword, "<b>&amp;</b>"}, ""}},
       KeywordChangesSince{6, {kLineSeparatorKeyword}, {}}},
      {"down.test", {{1, {}, "Recv failure: Connection reset by peer"}}, std::nullopt},
  };
  return input;
}

// A run of 60 domains, each with fewer keywords than the one before, some
// shared between neighbours, with failed pages in one of the largest and in
// four of the smallest, which a chart of the 40 largest would leave out.
struct FailedDomain {
  std::size_t index;
  const char* reasons;  // as the report lists them
};
inline const FailedDomain kFailedOfSixty[] = {
    {0, "HTTP 502 (page 3)"},
    {52, "Operation timed out after 20000 milliseconds with 0 bytes received (pages 1, 2)"},
    {55, "not UTF-8 (page 2); HTTP 500 (page 3)"},
    {57, "HTTP 404 (page 1)"},
    {59, "Could not resolve host: site59.test (page 1)"},
};

inline ReportInput SixtyDomainsWithFailures() {
  ReportInput input;
  input.run = {9, "2026-12-13T02:00:00Z", false, ReportRunState::kPartial, "rank.example.com"};
  for (std::size_t i = 0; i < 60; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    ReportDomain domain{"site" + number + ".test", {}, std::nullopt};
    ReportPage first{1, {}, ""};
    for (std::size_t k = 0; k < 60 - i; ++k) {
      first.keywords.push_back("关键词" + std::to_string((i + k) % 90));
    }
    domain.pages.push_back(first);
    domain.pages.push_back({2, {"第二页" + number}, ""});
    domain.pages.push_back({3, {}, ""});
    input.domains.push_back(domain);
  }
  input.domains[0].pages[2].failure = "HTTP 502";
  for (std::size_t page : {0, 1}) {
    input.domains[52].pages[page] = {
        static_cast<int>(page + 1),
        {},
        "Operation timed out after 20000 milliseconds with 0 bytes received"};
  }
  input.domains[55].pages[1] = {2, {}, "not UTF-8"};
  input.domains[55].pages[2].failure = "HTTP 500";
  input.domains[57].pages = {{1, {}, "HTTP 404"}};
  input.domains[59].pages = {{1, {}, "Could not resolve host: site59.test"}};
  return input;
}

#endif  // RUZIDUZ_TESTS_REPORT_REPORT_FIXTURE_H_
