// The report page as text: keywords that are markup or script stay text,
// the page names nothing it could fetch, and runs with nothing to chart
// still give every section with a note.
#include "report/html_report.h"
#include "report/report_files.h"

#include <gtest/gtest.h>

#include "tests/report/report_fixture.h"

namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HtmlReport, KeywordsNeverBecomeMarkup) {
  const std::string page = HtmlReport(SmallReportInput());
  // The data and the script: the only two script elements.
  EXPECT_EQ(Count(page, "<script"), 2u);
  EXPECT_EQ(Count(page, "</script"), 2u);
  EXPECT_EQ(Count(page, "<b>&amp;</b>"), 0u);
  const std::size_t data = page.find("<script type=\"application/json\"");
  ASSERT_NE(data, std::string::npos);
  const std::string json = page.substr(data, page.find("</script", data) - data);
  EXPECT_NE(json.find("\\u003c/script>\\u003cscript>document.title="), std::string::npos);
  EXPECT_NE(json.find("\"\\u003cb>&amp;\\u003c/b>\""), std::string::npos);
  EXPECT_NE(json.find("\"a\\u2028b\""), std::string::npos);
  EXPECT_EQ(Count(json, "\xE2\x80\xA8"), 0u);
  // In element text (a tooltip of the most shared keywords) it is markup
  // escaped.
  EXPECT_NE(page.find("<title>&lt;/script&gt;&lt;script&gt;document.title=&#39;owned&#39;&lt;/"
                      "script&gt;: 2 domains</title>"),
            std::string::npos);
}

TEST(HtmlReport, NamesNothingToFetch) {
  const std::string page = HtmlReport(SmallReportInput());
  // The SVG namespace is a name, not an address that is fetched.
  EXPECT_EQ(Count(page, "://"), Count(page, "xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(Count(page, "src="), 0u);
  EXPECT_EQ(Count(page, "@import"), 0u);
  EXPECT_EQ(Count(page, "url("), 0u);
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

TEST(HtmlReport, EveryChartOfASmallRun) {
  const std::string page = HtmlReport(SmallReportInput());
  EXPECT_EQ(Count(page, "<svg class=\"bar-chart\""), 2u);  // per domain, most shared
  EXPECT_EQ(Count(page, "<svg class=\"heat-map\""), 1u);
  EXPECT_EQ(Count(page, "<svg class=\"change-chart\""), 1u);
  EXPECT_EQ(Count(page, "class=\"bar failed\""), 2u);  // b.com, down.test
  EXPECT_EQ(Count(page, "class=\"cell\""), 12u);       // 4 × 4 less the diagonal
  EXPECT_NE(page.find("a.com and 中文.cn share 2 keywords"), std::string::npos);
  EXPECT_NE(page.find("a.com: +4 \xE2\x88\x92"
                      "1 against run 5"),
            std::string::npos);
}

TEST(HtmlReport, EveryFailureShowsAtTheTopAndInTheBarChart) {
  const std::string page = HtmlReport(SixtyDomainsWithFailures());
  const std::size_t list = page.find("<ul class=\"failures\">");
  ASSERT_NE(list, std::string::npos);
  EXPECT_LT(list, page.find("<svg class=\"bar-chart\""));
  EXPECT_NE(page.find("7 failed pages in 5 domains:"), std::string::npos);
  for (const FailedDomain& failed : kFailedOfSixty) {
    const std::string name = SixtyDomainsWithFailures().domains[failed.index].name;
    EXPECT_NE(page.find("<li><b>" + name + "</b>: " + failed.reasons + "</li>", list),
              std::string::npos)
        << name;
    // Its bar, marked, though most are not among the 40 largest: the first
    // tooltip that names the domain is the bar chart's.
    const std::size_t tooltip = page.find("<title>" + name + ": ");
    ASSERT_NE(tooltip, std::string::npos) << name;
    EXPECT_EQ(page.compare(page.rfind("<rect", tooltip), 24, "<rect class=\"bar failed\""), 0)
        << name;
  }
  EXPECT_EQ(Count(page, "class=\"bar failed\""), 5u);
  const std::size_t chart = page.find("<svg class=\"bar-chart\"");
  const std::string bars = page.substr(chart, page.find("</svg>", chart) - chart);
  EXPECT_EQ(Count(bars, "<rect class=\"bar"), 44u);  // the 40 largest and 4 small failed ones
  EXPECT_NE(
      page.find("The 40 domains with the most keywords and 4 more with failed pages, of 60; "),
      std::string::npos);
}

TEST(HtmlReport, TheFailureListNamesAtMost200Domains) {
  ReportInput input;
  for (int i = 0; i < 203; ++i) {
    input.domains.push_back({"d" + std::to_string(i) + ".test", {{1, {}, "HTTP 500"}}, {}});
  }
  const std::string page = HtmlReport(input);
  EXPECT_EQ(Count(page, "</b>: HTTP 500 (page 1)</li>"), 200u);
  EXPECT_NE(page.find("and 3 more domains; the domain table below, or the file it links, holds "
                      "every one."),
            std::string::npos);
  EXPECT_EQ(page.find("<li><b>d200.test</b>"), std::string::npos);
}

TEST(HtmlReport, RunsWithNothingToChart) {
  static const struct {
    const char* name;
    ReportInput input;
    std::vector<std::string> notes;
  } cases[] = {
      {"no domains",
       {ReportLanguage::kEnglish, {}, {}},
       {"The run has no domains.", "The run has fewer than two domains.",
        "No domain of this run can be compared with an earlier run",
        "No keyword is found in two domains."}},
      {"every page failed",
       {ReportLanguage::kEnglish,
        {},
        {{"a.com", {{1, {}, "HTTP 500"}}, std::nullopt},
         {"b.com", {{1, {}, "Connection refused"}}, std::nullopt}}},
       {"No keyword is found in two domains.", "2 failed pages",
        "No domain of this run can be compared with an earlier run"}},
  };
  for (const auto& c : cases) {
    const std::string page = HtmlReport(c.input);
    for (const std::string& note : c.notes) {
      EXPECT_NE(page.find(note), std::string::npos) << c.name << ": " << note;
    }
    EXPECT_NE(page.find("id=\"keyword-table\""), std::string::npos) << c.name;
    EXPECT_NE(page.find("\"pages\":[]}"), std::string::npos) << c.name;
  }
}

// The JSON data of the page's tables, from the domain names on.
std::string TableData(const std::string& page) {
  const std::size_t at = page.find("\"domains\":[");
  return at == std::string::npos ? "" : page.substr(at, page.find("</script>", at) - at);
}

// Past its limits the page holds the first domains and the keywords of
// their first pages, whole pages, says how many of how many, and names
// where the rest is; within them it says nothing of it.
TEST(HtmlReport, TablesPastTheirLimitsNameWhereTheRestIs) {
  const ReportInput input = SmallReportInput();  // 4 domains; pages of 4, 3, 3, 0, 4, 0 keywords
  static const struct {
    const char* name;
    std::size_t domains, keywords;
    std::string data;  // the tables' data in the page
    bool domainNote, keywordNote;
  } cases[] = {
      {"within both", 4, 14, "", false, false},
      {"two domains", 2, 100, "\"domains\":[\"a.com\",\"b.com\"]", true, true},
      {"a page that does not fit ends the table", 4, 6, "\"pages\":[[0,1,[", false, true},
  };
  for (const auto& c : cases) {
    ReportLimits limits{c.domains, c.keywords, "r-domains.csv", "ruziduz-cli show 7 --tsv"};
    const std::string page = HtmlReport(input, limits);
    const std::string data = TableData(page);
    EXPECT_NE(data.find(c.data), std::string::npos) << c.name << ": " << data;
    EXPECT_EQ(
        page.find("this file holds every one: <a href=\"./r-domains.csv\">r-domains.csv</a>") !=
            std::string::npos,
        c.domainNote)
        << c.name;
    EXPECT_EQ(
        page.find("this command gives every one: ruziduz-cli show 7 --tsv") != std::string::npos,
        c.keywordNote)
        << c.name;
  }
  // Two domains: b.com's first page, the third page of keywords, is the
  // last in the table, and 中文.cn is in no row.
  const std::string two = TableData(HtmlReport(input, {2, 100, "r-domains.csv", "c"}));
  EXPECT_NE(two.find("[1,1,["), std::string::npos) << two;
  EXPECT_EQ(two.find("[2,1,["), std::string::npos) << two;
  EXPECT_NE(HtmlReport(input, {2, 100, "r-domains.csv", "c"})
                .find("The table holds the first 10 of 14 keywords"),
            std::string::npos);
  // Six keywords: a.com's first page (4) fits, its second (3) does not.
  const std::string six = TableData(HtmlReport(input, {4, 6, "", "c"}));
  EXPECT_EQ(six.find("[0,2,["), std::string::npos) << six;
  EXPECT_EQ(six.find("[1,1,["), std::string::npos) << six;
}

TEST(ReportFiles, TheDomainFileBesideThePageHoldsEveryRow) {
  ReportInput input = SmallReportInput();
  input.domains.push_back({"comma,\"quoted\".test", {{1, {"k"}, ""}}, std::nullopt});
  static const struct {
    const char* page;
    const char* file;
  } names[] = {
      {"out/run 7.html", "out/run 7-domains.csv"},
      {"out/R.HTM", "out/R-domains.csv"},
      {"out.d/report", "out.d/report-domains.csv"},
  };
  for (const auto& n : names) {
    const std::vector<ReportFile> files = ReportFiles(input, n.page, {2, 100, "", "c"});
    ASSERT_EQ(files.size(), 2u) << n.page;
    EXPECT_EQ(files[0].path, n.file);
    EXPECT_EQ(files[1].path, n.page);
  }
  const std::vector<ReportFile> files = ReportFiles(input, "out/run 7.html", {2, 100, "", "c"});
  EXPECT_NE(files[1].bytes.find("<a href=\"./run%207-domains.csv\">run 7-domains.csv</a>"),
            std::string::npos);
  EXPECT_EQ(files[0].bytes,
            "\xEF\xBB\xBF"
            "domain,pages read,pages failed,keywords,distinct,new,lost\r\n"
            "a.com,2,0,7,6,4,1\r\n"
            "b.com,1,1,3,3,,\r\n"
            "中文.cn,1,0,4,4,1,0\r\n"
            "down.test,0,1,0,0,,\r\n"
            "\"comma,\"\"quoted\"\".test\",1,0,1,1,,\r\n");
  // Within the limits: the page alone.
  EXPECT_EQ(ReportFiles(input, "r.html", {}).size(), 1u);
}

}  // namespace
