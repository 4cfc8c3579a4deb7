#include "report/html_report.h"

#include <algorithm>
#include <numeric>

#include "report/html_text.h"
#include "report/report_assets.h"
#include "report/report_figures.h"
#include "report/svg_chart.h"
#include "text/decimal.h"

namespace {

// How much each chart holds before it keeps to the largest entries: enough
// to compare, few enough to read.
constexpr std::size_t kBarChartDomains = 40;
// Domains with failed pages that join the bar chart when they are not among
// the largest, so that their marks show.
constexpr std::size_t kBarChartFailedDomains = 40;
constexpr std::size_t kHeatMapDomains = 20;
constexpr std::size_t kChangeChartDomains = 30;
constexpr std::size_t kSharedKeywords = 30;
// Keywords listed for each domain under the change chart, new and lost each.
constexpr std::size_t kListedChanges = 100;
// Domains named in the list of failures at the top.
constexpr std::size_t kListedFailedDomains = 200;

// "1 page", "3 pages".
std::string Counted(std::size_t n, const std::string& one, const std::string& many) {
  return Grouped(n) + ' ' + (n == 1 ? one : many);
}

void Heading(const char* id, const char* text, std::string& out) {
  out += "<h2 id=\"";
  out += id;
  out += "\">";
  out += text;
  out += "</h2>\n";
}

void Note(const std::string& text, std::string& out) {
  out += "<p class=\"note\">";
  AppendHtmlText(text, out);
  out += "</p>\n";
}

void Chart(const std::string& svg, std::string& out) {
  out += "<div class=\"chart\">" + svg + "</div>\n";
}

// A searchable, sortable table filled in by the page's script.
void TableFrame(const char* id, const char* label, std::string& out) {
  out += "<div class=\"table\" id=\"";
  out += id;
  out +=
      "\"><div class=\"table-tools\"><input type=\"search\" placeholder=\"search\" "
      "aria-label=\"";
  out += label;
  out +=
      "\"><nav><button type=\"button\">first</button> <button type=\"button\">previous"
      "</button> <button type=\"button\">next</button> <button type=\"button\">last</button>"
      "</nav><span class=\"info\"></span></div><table><thead><tr></tr></thead><tbody>"
      "</tbody></table></div>\n";
}

void Summary(const ReportInput& input, const std::vector<DomainFigures>& figures,
             std::string& out) {
  std::size_t read = 0, failed = 0, keywords = 0, failedDomains = 0;
  for (const DomainFigures& f : figures) {
    read += f.pagesRead;
    failed += f.pagesFailed;
    keywords += f.keywords;
    failedDomains += f.pagesFailed > 0 ? 1 : 0;
  }
  out += "<ul class=\"summary\">";
  const auto item = [&out](std::size_t n, const char* what) {
    out += "<li><b>" + Grouped(n) + "</b>" + what + "</li>";
  };
  item(input.domains.size(), "domains");
  item(read, "pages read");
  item(failed, "pages failed");
  item(failedDomains, "domains with failed pages");
  item(keywords, "keywords");
  out += "</ul>\n";
}

// "HTTP 500 (pages 2, 3); Connection refused (page 4)": a domain's failed
// pages by reason, each reason once, in the order the pages came.
std::string FailureReasons(const ReportDomain& domain) {
  std::vector<std::pair<std::string, std::vector<int>>> reasons;
  for (const ReportPage& page : domain.pages) {
    if (page.failure.empty()) continue;
    auto same = std::find_if(reasons.begin(), reasons.end(),
                             [&page](const auto& reason) { return reason.first == page.failure; });
    if (same == reasons.end()) same = reasons.insert(reasons.end(), {page.failure, {}});
    same->second.push_back(page.number);
  }
  std::string text;
  for (const auto& [reason, pages] : reasons) {
    if (!text.empty()) text += "; ";
    text += reason + (pages.size() == 1 ? " (page " : " (pages ");
    for (std::size_t i = 0; i < pages.size(); ++i) {
      text += (i > 0 ? ", " : "") + std::to_string(pages[i]);
    }
    text += ')';
  }
  return text;
}

// Right under the summary and always open: which domains failed and why, so
// that no failure hides in a large run.
void FailedDomains(const ReportInput& input, const std::vector<DomainFigures>& figures,
                   std::string& out) {
  std::size_t domains = 0, pages = 0;
  for (const DomainFigures& f : figures) {
    domains += f.pagesFailed > 0 ? 1 : 0;
    pages += f.pagesFailed;
  }
  if (domains == 0) return;
  Heading("failures", "Failed pages", out);
  Note(Counted(pages, "failed page", "failed pages") + " in " +
           Counted(domains, "domain", "domains") + ":",
       out);
  out += "<ul class=\"failures\">";
  std::size_t listed = 0;
  for (std::size_t i = 0; i < input.domains.size() && listed < kListedFailedDomains; ++i) {
    if (figures[i].pagesFailed == 0) continue;
    ++listed;
    out += "<li><b>";
    AppendHtmlText(input.domains[i].name, out);
    out += "</b>: ";
    AppendHtmlText(FailureReasons(input.domains[i]), out);
    out += "</li>";
  }
  out += "</ul>\n";
  if (domains > listed) {
    Note("and " + Counted(domains - listed, "more domain", "more domains") +
             "; the domain table below holds every one.",
         out);
  }
}

void KeywordsPerDomain(const ReportInput& input, const std::vector<DomainFigures>& figures,
                       std::string& out) {
  Heading("keywords-per-domain", "Keywords per domain", out);
  if (input.domains.empty()) {
    Note("The run has no domains.", out);
    return;
  }
  const std::vector<std::size_t> shown =
      LargestAndFailedDomains(figures, kBarChartDomains, kBarChartFailedDomains);
  if (shown.size() < input.domains.size()) {
    const std::size_t largest = std::min(kBarChartDomains, input.domains.size());
    const std::string failed = shown.size() > largest ? " and " + Grouped(shown.size() - largest) +
                                                            " more with failed pages"
                                                      : std::string();
    Note("The " + Grouped(largest) + " domains with the most keywords" + failed + ", of " +
             Grouped(input.domains.size()) + "; the domain table below holds every one.",
         out);
  }
  std::vector<ChartBar> bars;
  for (const std::size_t i : shown) {
    const DomainFigures& f = figures[i];
    bars.push_back({input.domains[i].name, f.keywords, "keywords",
                    f.pagesFailed == 0 ? std::string()
                                       : Counted(f.pagesFailed, "failed page", "failed pages")});
  }
  Chart(BarChart(bars, "Keywords per domain"), out);
}

void Overlap(const ReportInput& input, const std::vector<DomainFigures>& figures,
             std::string& out) {
  Heading("overlap", "Keywords shared by two domains", out);
  if (input.domains.size() < 2) {
    Note("The run has fewer than two domains.", out);
    return;
  }
  const std::vector<std::size_t> shown = LargestDomains(figures, kHeatMapDomains);
  if (shown.size() < input.domains.size()) {
    Note("The " + Grouped(shown.size()) + " domains with the most keywords, of " +
             Grouped(input.domains.size()) + ".",
         out);
  }
  std::vector<std::string> labels;
  for (const std::size_t i : shown) labels.push_back(input.domains[i].name);
  Note("Each cell is the number of distinct keywords both domains have; hover for the names.", out);
  Chart(HeatMap(labels, SharedKeywordMatrix(input, shown), "Keywords shared by two domains"), out);
}

void KeywordList(const char* what, const std::vector<std::string>& keywords, std::string& out) {
  if (keywords.empty()) return;
  out += "<p>" + Counted(keywords.size(), what, what) + ":</p><ul>";
  for (std::size_t i = 0; i < keywords.size() && i < kListedChanges; ++i) {
    out += "<li>";
    AppendHtmlText(keywords[i], out);
    out += "</li>";
  }
  out += "</ul>";
  if (keywords.size() > kListedChanges) {
    Note("and " + Grouped(keywords.size() - kListedChanges) + " more", out);
  }
}

void Changes(const ReportInput& input, std::string& out) {
  Heading("changes", "New and lost keywords since each domain's previous run", out);
  std::vector<std::size_t> compared;
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    if (input.domains[i].changes) compared.push_back(i);
  }
  if (compared.empty()) {
    Note(
        "No domain of this run can be compared with an earlier run (both harvests must be "
        "whole).",
        out);
    return;
  }
  const auto count = [&input](std::size_t i) {
    return input.domains[i].changes->added.size() + input.domains[i].changes->lost.size();
  };
  std::vector<std::size_t> shown = compared;
  if (shown.size() > kChangeChartDomains) {
    std::stable_sort(shown.begin(), shown.end(),
                     [&](std::size_t a, std::size_t b) { return count(a) > count(b); });
    shown.resize(kChangeChartDomains);
    std::sort(shown.begin(), shown.end());
    Note("The " + Grouped(shown.size()) + " domains with the most changes, of " +
             Grouped(compared.size()) + " compared; the domain table holds every one.",
         out);
  }
  std::vector<ChangeBar> bars;
  for (const std::size_t i : shown) {
    const ReportDomain& domain = input.domains[i];
    bars.push_back({domain.name, domain.changes->added.size(), domain.changes->lost.size(),
                    "against " + domain.changes->run});
  }
  Chart(ChangeChart(bars, "New and lost keywords"), out);
  for (const std::size_t i : shown) {
    if (count(i) == 0) continue;
    const KeywordChangesSince& changes = *input.domains[i].changes;
    out += "<details><summary>";
    AppendHtmlText(input.domains[i].name, out);
    out += ": +" + Grouped(changes.added.size()) + " \xE2\x88\x92" + Grouped(changes.lost.size()) +
           " against ";
    AppendHtmlText(changes.run, out);
    out += "</summary>";
    KeywordList("new keyword", changes.added, out);
    KeywordList("lost keyword", changes.lost, out);
    out += "</details>\n";
  }
}

void MostShared(const ReportInput& input, std::string& out) {
  Heading("shared", "Keywords most domains share", out);
  const std::vector<SharedKeyword> shared = MostSharedKeywords(input, kSharedKeywords);
  if (shared.empty()) {
    Note("No keyword is found in two domains.", out);
    return;
  }
  std::vector<ChartBar> bars;
  for (const SharedKeyword& s : shared) bars.push_back({s.keyword, s.domains, "domains", ""});
  Note("How many of the " + Grouped(input.domains.size()) + " domains have each keyword.", out);
  Chart(BarChart(bars, "Keywords most domains share"), out);
}

void AppendNumberOrNull(bool present, std::size_t n, std::string& out) {
  out += present ? std::to_string(n) : "null";
}

// The tables' rows, as the page's script reads them:
// {"domains": [name...], "domainRows": [[read, failed, keywords, distinct,
// new|null, lost|null]...], "pages": [[domain index, page, [keyword...]]...]}.
void TableData(const ReportInput& input, const std::vector<DomainFigures>& figures,
               std::string& out) {
  out += "<script type=\"application/json\" id=\"report-data\">{\"domains\":[";
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    if (i > 0) out += ',';
    AppendScriptJsonString(input.domains[i].name, out);
  }
  out += "],\n\"domainRows\":[";
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const DomainFigures& f = figures[i];
    out += i > 0 ? ",[" : "[";
    out += std::to_string(f.pagesRead) + ',' + std::to_string(f.pagesFailed) + ',' +
           std::to_string(f.keywords) + ',' + std::to_string(f.distinctKeywords) + ',';
    const std::optional<KeywordChangesSince>& changes = input.domains[i].changes;
    AppendNumberOrNull(changes.has_value(), changes ? changes->added.size() : 0, out);
    out += ',';
    AppendNumberOrNull(changes.has_value(), changes ? changes->lost.size() : 0, out);
    out += ']';
  }
  out += "],\n\"pages\":[";
  bool first = true;
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    for (const ReportPage& page : input.domains[i].pages) {
      if (page.keywords.empty()) continue;
      out += first ? "[" : ",\n[";
      first = false;
      out += std::to_string(i) + ',' + std::to_string(page.number) + ",[";
      for (std::size_t k = 0; k < page.keywords.size(); ++k) {
        if (k > 0) out += ',';
        AppendScriptJsonString(page.keywords[k], out);
      }
      out += "]]";
    }
  }
  out += "]}</script>\n";
}

}  // namespace

std::string HtmlReport(const ReportInput& input) {
  const std::vector<DomainFigures> figures = FiguresByDomain(input);
  std::string out;
  out.reserve(4096 + 64 * input.domains.size());
  out +=
      "<!DOCTYPE html>\n<html lang=\"zh-Hans\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing may be fetched: no script, style, font or image from elsewhere.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Without an icon of its own a browser asks the site for one.
      "<link rel=\"icon\" href=\"data:,\">\n<title>";
  AppendHtmlText("ruziduz report: " + input.title, out);
  out += "</title>\n<style>\n";
  out += ReportStyleSheet();
  out += "</style>\n</head>\n<body>\n<h1>";
  AppendHtmlText(input.title, out);
  out += "</h1>\n<p class=\"description\">";
  AppendHtmlText(input.description, out);
  out += "</p>\n";
  Summary(input, figures, out);
  FailedDomains(input, figures, out);
  KeywordsPerDomain(input, figures, out);
  Heading("domains", "Domains", out);
  TableFrame("domain-table", "search the domains", out);
  Overlap(input, figures, out);
  Changes(input, out);
  MostShared(input, out);
  Heading("keywords", "Every keyword", out);
  TableFrame("keyword-table", "search the keywords", out);
  out +=
      "<noscript><p class=\"note\">The two tables need JavaScript; the charts do not."
      "</p></noscript>\n";
  TableData(input, figures, out);
  out += "<script>\n";
  out += ReportScript();
  out += "</script>\n</body>\n</html>\n";
  return out;
}
