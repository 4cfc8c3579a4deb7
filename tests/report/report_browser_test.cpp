// The report in a real browser: it opens offline with no console message and
// no request for the network, its charts are there, the keyword table finds
// what is searched, every failure shows in a run of 60 domains, the heat map
// fits the page, and its picture is not blank.
#include <gtest/gtest.h>

#include "report/html_report.h"
#include "tests/report/browser.h"
#include "tests/report/report_fixture.h"
#include "tests/report/report_test_support.h"

namespace {

#define SKIP_WITHOUT_BROWSER() \
  if (!HaveBrowser()) GTEST_SKIP() << "/usr/bin/chromium is missing (Debian: chromium)"

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The text of the element that follows marker in dom, up to its end tag.
std::string TextAfter(const std::string& dom, const std::string& marker) {
  const std::size_t at = dom.find(marker);
  if (at == std::string::npos) return "(no " + marker + ")";
  const std::size_t start = dom.find('>', at) + 1;
  return dom.substr(start, dom.find('<', start) - start);
}

// The keyword table's body in the DOM.
std::string KeywordRows(const std::string& dom) {
  const std::size_t table = dom.find("id=\"keyword-table\"");
  const std::size_t start = dom.find("<tbody>", table);
  return dom.substr(start, dom.find("</tbody>", start) - start);
}

void ExpectQuiet(const BrowserResult& result, const std::string& name) {
  EXPECT_EQ(result.process.exitCode, 0) << name << "\n" << result.process.err;
  for (const std::string& line : result.console) ADD_FAILURE() << name << ": console: " << line;
  for (const std::string& line : result.requests) ADD_FAILURE() << name << ": request: " << line;
}

TEST(ReportInBrowser, OpensOfflineWithChartsAndFindsKeywords) {
  SKIP_WITHOUT_BROWSER();
  TemporaryFolder folder;
  const std::string path = folder / "report.html";
  WriteFile(path, HtmlReport(SmallReportInput()));
  static const struct {
    const char* search;
    const char* info;
    std::size_t rows;
    const char* row;  // one of them, as the DOM has it
  } cases[] = {
      {"", "rows 1–14 of 14, page 1 of 1", 14, "<td>中文.cn</td><td class=\"num\">1</td>"},
      {"瑜伽公司", "rows 1–3 of 3 (of 14), page 1 of 1", 3,
       "<td>b.com</td><td class=\"num\">1</td><td>瑜伽公司</td>"},
      // Case-insensitive, and a keyword that is markup is found as text.
      {"DOCUMENT.TITLE", "rows 1–2 of 2 (of 14), page 1 of 1", 2,
       "<td>&lt;/script&gt;&lt;script&gt;document.title='owned'&lt;/script&gt;</td>"},
      {"no such keyword", "no rows match", 0, ""},
  };
  for (const auto& c : cases) {
    const BrowserResult result =
        OpenInBrowser(FileUrl(path, *c.search ? std::string("search=") + c.search : ""),
                      {"--dump-dom"}, folder / "profile");
    ExpectQuiet(result, c.search);
    const std::string& dom = result.process.out;
    EXPECT_NE(dom.find("<title>ruziduz report: run 7</title>"), std::string::npos) << c.search;
    EXPECT_EQ(Count(dom, "<svg class=\"bar-chart\""), 2u) << c.search;
    EXPECT_EQ(Count(dom, "class=\"bar failed\""), 2u) << c.search;
    EXPECT_EQ(Count(dom, "<rect class=\"cell\""), 12u) << c.search;
    EXPECT_EQ(Count(dom, "<svg class=\"change-chart\""), 1u) << c.search;
    // The domain table, drawn by the script: every domain.
    EXPECT_EQ(TextAfter(dom, "id=\"domain-table\"><div class=\"table-tools\"><input"),
              "");  // the search box is empty
    EXPECT_NE(dom.find("rows 1–4 of 4, page 1 of 1"), std::string::npos) << c.search;
    const std::string rows = KeywordRows(dom);
    EXPECT_EQ(Count(rows, "<tr>"), c.rows) << c.search << "\n" << rows;
    EXPECT_NE(rows.find(c.row), std::string::npos) << c.search << "\n" << rows;
    const std::size_t table = dom.find("id=\"keyword-table\"");
    EXPECT_EQ(TextAfter(dom.substr(table), "class=\"info\""), c.info) << c.search;
  }
}

TEST(ReportInBrowser, RunsWithNothingToShowOpenCleanly) {
  SKIP_WITHOUT_BROWSER();
  static const struct {
    const char* name;
    ReportInput input;
  } cases[] = {
      {"no domains", {ReportLanguage::kEnglish, {}, {}}},
      {"every page failed",
       {ReportLanguage::kEnglish,
        {},
        {{"a.com", {{1, {}, "HTTP 500"}}, std::nullopt},
         {"b.com", {{1, {}, "Connection refused"}, {2, {}, "HTTP 404"}}, std::nullopt}}}},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string path = folder / "report.html";
    WriteFile(path, HtmlReport(c.input));
    const BrowserResult result = OpenInBrowser(FileUrl(path), {"--dump-dom"}, folder / "profile");
    ExpectQuiet(result, c.name);
    const std::string& dom = result.process.out;
    EXPECT_EQ(Count(KeywordRows(dom), "<tr>"), 0u) << c.name;
    EXPECT_EQ(TextAfter(dom.substr(dom.find("id=\"keyword-table\"")), "class=\"info\""),
              "no rows match")
        << c.name;
  }
}

// The script's words and numbers in the page's language: the paging line,
// grouped counts, the columns' titles and their sort hint.
TEST(ReportInBrowser, TheTablesSpeakThePagesLanguage) {
  SKIP_WITHOUT_BROWSER();
  static const struct {
    ReportLanguage language;
    const char* search;
    const char* info;
    const char* header;  // the keyword column's, as the DOM has it
  } cases[] = {
      {ReportLanguage::kEnglish, "", "rows 1–50 of 1,005, page 1 of 21",
       "<button type=\"button\" title=\"sort by this column; click again for the reverse "
       "order\">keyword</button>"},
      {ReportLanguage::kChinese, "", "第 1–50 行，共 1,005 行，第 1/21 页",
       "<button type=\"button\" title=\"按此列排序，再次点击反向排序\">关键词</button>"},
      {ReportLanguage::kChinese, "词7", "第 1–50 行，匹配 111 行（共 1,005 行），第 1/3 页",
       ">页码</button>"},
      {ReportLanguage::kChinese, "无此词", "没有匹配的行", ">域名</button>"},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::string(c.language == ReportLanguage::kChinese ? "zh " : "en ") + c.search;
    ReportInput input{c.language, {}, {{"a.com", {{1, {}, ""}}, std::nullopt}}};
    for (int k = 0; k < 1005; ++k)
      input.domains[0].pages[0].keywords.push_back("词" + std::to_string(k));
    TemporaryFolder folder;
    const std::string path = folder / "report.html";
    WriteFile(path, HtmlReport(input));
    const BrowserResult result =
        OpenInBrowser(FileUrl(path, *c.search ? std::string("search=") + c.search : ""),
                      {"--dump-dom"}, folder / "profile");
    ExpectQuiet(result, name);
    const std::string& dom = result.process.out;
    const std::size_t table = dom.find("id=\"keyword-table\"");
    ASSERT_NE(table, std::string::npos) << name;
    EXPECT_EQ(TextAfter(dom.substr(table), "class=\"info\""), c.info) << name;
    EXPECT_NE(dom.find(c.header, table), std::string::npos) << name << "\n"
                                                            << dom.substr(table, 2000);
  }
}

// Written into the page under test, after its own script: what the browser
// laid out, as "name=value;" in an element the DOM dump shows.
constexpr char kLayoutProbe[] = R"(<pre id="layout-probe"></pre><script>
addEventListener('load', () => {
  const box = (e) => e.getBoundingClientRect();
  const heatMap = document.querySelector('svg.heat-map');
  const heatBox = box(heatMap.parentElement);
  const list = document.querySelector('ul.failures');
  const marks = [...document.querySelectorAll('svg.bar-chart tspan.mark')];
  document.getElementById('layout-probe').textContent = [
    'pageWider=' + (document.documentElement.scrollWidth > innerWidth),
    'heatMapInside=' + (heatBox.left >= 0 && heatBox.right <= innerWidth),
    'heatMapWhole=' + (box(heatMap).right <= heatBox.right + 0.5),
    'listShown=' + (list.offsetHeight > 0 && list.getClientRects().length > 0),
    'listItems=' + list.querySelectorAll('li').length,
    'listAboveChart=' + (box(list).top < box(document.querySelector('svg.bar-chart')).top),
    'marksDrawn=' + marks.filter((m) => box(m).width > 0 && box(m).height > 0).length,
  ].join(';');
});
</script>)";

TEST(ReportInBrowser, EveryFailureShowsAndTheHeatMapFits) {
  SKIP_WITHOUT_BROWSER();
  std::string page = HtmlReport(SixtyDomainsWithFailures());
  page.insert(page.rfind("</body>"), kLayoutProbe);
  // A wide window shows the heat map whole, scaled to the page; a narrow
  // one scrolls it inside its own box rather than make it unreadable.
  static const struct {
    const char* width;
    const char* heatMapWhole;
  } cases[] = {{"1280", "true"}, {"800", "false"}};
  for (const auto& c : cases) {
    const std::string width = c.width;
    TemporaryFolder folder;
    const std::string path = folder / "report.html";
    WriteFile(path, page);
    const BrowserResult result = OpenInBrowser(
        FileUrl(path), {"--dump-dom", "--window-size=" + width + ",1000"}, folder / "profile");
    ExpectQuiet(result, width);
    EXPECT_EQ(TextAfter(result.process.out, "<pre id=\"layout-probe\""),
              std::string("pageWider=false;heatMapInside=true;heatMapWhole=") + c.heatMapWhole +
                  ";listShown=true;listItems=5;listAboveChart=true;marksDrawn=5")
        << width;
  }
}

TEST(ReportInBrowser, ScreenshotIsNotBlank) {
  SKIP_WITHOUT_BROWSER();
  TemporaryFolder folder;
  // A blank page's picture, to compare with: PNG makes a plain page tiny.
  WriteFile(folder / "blank.html", "<!DOCTYPE html><html><body></body></html>");
  WriteFile(folder / "report.html", HtmlReport(SmallReportInput()));
  std::size_t sizes[2];
  int i = 0;
  for (const char* name : {"blank", "report"}) {
    const std::string shot = folder / (std::string(name) + ".png");
    const BrowserResult result =
        OpenInBrowser(FileUrl(folder / (std::string(name) + ".html")),
                      {"--screenshot=" + shot, "--window-size=1280,1600"}, folder / "profile");
    ExpectQuiet(result, name);
    const std::string png = ReadFile(shot);
    ASSERT_EQ(png.substr(1, 3), "PNG") << name;
    sizes[i++] = png.size();
  }
  EXPECT_GT(sizes[1], 10 * sizes[0]) << "blank " << sizes[0] << " bytes, report " << sizes[1];
}

}  // namespace
