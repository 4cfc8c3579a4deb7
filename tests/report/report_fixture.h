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
  input.title = "run 7";
  input.description = "2026-12-13 01:00 UTC, ruziduz-cli, 4 domains";
  input.domains = {
      {"a.com",
       {{1, {"西安手机游戏", "公众号视频", "瑜伽公司", "=1+1"}, ""},
        {2, {"瑜伽公司", "网站优化大全", kScriptKeyword}, ""}},
       KeywordChangesSince{
           "run 5", {"公众号视频", "=1+1", "网站优化大全", kScriptKeyword}, {"旧关键词"}}},
      {"b.com",
       {{1, {"西安手机游戏", "瑜伽公司", kScriptKeyword}, ""}, {2, {}, "HTTP 500"}},
       std::nullopt},
      {"中文.cn",
       {{1, {"西安手机游戏", "网站优化大全", kLineSeparatorKeyword, "<b>&amp;</b>"}, ""}},
       KeywordChangesSince{"run 6", {kLineSeparatorKeyword}, {}}},
      {"down.test", {{1, {}, "Recv failure: Connection reset by peer"}}, std::nullopt},
  };
  return input;
}

#endif  // RUZIDUZ_TESTS_REPORT_REPORT_FIXTURE_H_
