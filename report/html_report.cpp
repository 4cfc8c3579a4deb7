/*
 * Builds one self-contained HTML page describing a crawl run, and a CSV copy of its domain table.
 * HtmlReport computes the per-domain figures once with FiguresByDomain and hands them to each
 * section, which reads figures[i] beside input.domains[i], so the two lists must stay the same
 * length and order. The sections are written in page order into one growing string: heading,
 * summary, failures, charts, two empty table frames, then a JSON block with the rows and the
 * script that fills the frames. SharedInTables decides how much of the run the JSON holds, and
 * DomainTableNote and KeywordTableNote say what was left out. DomainTableCsv writes every domain,
 * ignoring the limits.
 */
#include "report/html_report.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "report/html_text.h"
#include "report/report_assets.h"
#include "report/report_figures.h"
#include "report/report_texts.h"
#include "report/svg_chart.h"
#include "text/decimal.h"

namespace {

// How much each chart holds before it keeps to the largest entries: enough
// to compare, few enough to read.
constexpr std::size_t kBarChartDomains = 40;
// Domains with failed pages that join the bar chart when they are not among
// the largest, so that their marks show.
constexpr std::size_t kBarChartFailedDomains = 40;
// Caps on the heat map's domains, the change chart's bars and the shared-keyword chart's keywords;
// whenever a cap cuts a list, the section adds a note giving the shown and total counts.
constexpr std::size_t kHeatMapDomains = 20;
constexpr std::size_t kChangeChartDomains = 30;
constexpr std::size_t kSharedKeywords = 30;
// Keywords listed for each domain under the change chart, new and lost each.
constexpr std::size_t kListedChanges = 100;
// Domains named in the list of failures at the top.
constexpr std::size_t kListedFailedDomains = 200;

// id is copied into the attribute as it is, while text goes through AppendHtmlText, so id must be
// a literal that needs no escaping; every caller passes a fixed anchor name.
void Heading(const char* id, const std::string& text, std::string& out) {
  out += "<h2 id=\"";
  out += id;
  out += "\">";
  AppendHtmlText(text, out);
  out += "</h2>\n";
}

void Note(const std::string& text, std::string& out) {
  out += "<p class=\"note\">";
  AppendHtmlText(text, out);
  out += "</p>\n";
}

// svg is inserted unchanged, as markup from the chart builders, not as text, so it does not go
// through AppendHtmlText.
void Chart(const std::string& svg, std::string& out) {
  out += "<div class=\"chart\">" + svg + "</div>\n";
}

// A searchable, sortable table filled in by the page's script.
void TableFrame(const char* id, ReportText label, ReportLanguage language, std::string& out) {
  // The four paging buttons carry only their captions, in the order first, previous, next, last,
  // separated by spaces; they get no id or handler here.
  const auto button = [&](ReportText text) {
    out += "<button type=\"button\">";
    AppendHtmlText(Said(language, text), out);
    out += "</button>";
  };
  out += "<div class=\"table\" id=\"";
  out += id;
  out += "\"><div class=\"table-tools\"><input type=\"search\" placeholder=\"";
  AppendHtmlText(Said(language, ReportText::kSearchPlaceholder), out);
  out += "\" aria-label=\"";
  AppendHtmlText(Said(language, label), out);
  out += "\"><nav>";
  button(ReportText::kFirstPage);
  out += ' ';
  button(ReportText::kPreviousPage);
  out += ' ';
  button(ReportText::kNextPage);
  out += ' ';
  button(ReportText::kLastPage);
  // The header row, the body and the info span are left empty for the page's script to fill from
  // the report-data block.
  out +=
      "</nav><span class=\"info\"></span></div><table><thead><tr></tr></thead><tbody>"
      "</tbody></table></div>\n";
}

// The heading's run name and the line under it.
void RunHeading(const ReportInput& input, std::string& out) {
  const ReportLanguage language = input.language;
  const ReportRun& run = input.run;
  out += "<h1>";
  AppendHtmlText(Said(language, ReportText::kRunName, {std::to_string(run.id)}), out);
  out += "</h1>\n<p class=\"description\">";
  // Any state other than finished or partial reads as unfinished.
  const ReportText state = run.state == ReportRunState::kFinished  ? ReportText::kFinished
                           : run.state == ReportRunState::kPartial ? ReportText::kPartial
                                                                   : ReportText::kUnfinished;
  AppendHtmlText(
      Said(language,
           run.byWindow ? ReportText::kStartedByWindow : ReportText::kStartedByBatchCommand,
           {run.started, Said(language, state), run.rankHost}),
      out);
  out += "</p>\n";
}

void Summary(const ReportInput& input, const std::vector<DomainFigures>& figures,
             std::string& out) {
  // Sums over all domains; for example, failed pages of 0, 3 and 1 give failed = 4 and
  // failedDomains = 2. The domain count itself comes from input.domains.size(), which equals
  // figures.size().
  std::size_t read = 0, failed = 0, keywords = 0, failedDomains = 0;
  for (const DomainFigures& f : figures) {
    read += f.pagesRead;
    failed += f.pagesFailed;
    keywords += f.keywords;
    failedDomains += f.pagesFailed > 0 ? 1 : 0;
  }
  out += "<ul class=\"summary\">";
  const auto item = [&](std::size_t n, ReportText what) {
    out += "<li><b>" + Grouped(n) + "</b>";
    AppendHtmlText(Said(input.language, what), out);
    out += "</li>";
  };
  item(input.domains.size(), ReportText::kDomains);
  item(read, ReportText::kPagesRead);
  item(failed, ReportText::kPagesFailed);
  item(failedDomains, ReportText::kDomainsWithFailedPages);
  item(keywords, ReportText::kKeywords);
  out += "</ul>\n";
}

// "HTTP 500 (pages 2, 3); Connection refused (page 4)": a domain's failed
// pages by reason, each reason once, in the order the pages came. The
// reasons are the store's, in its words.
std::string FailureReasons(const ReportDomain& domain, ReportLanguage language) {
  // A vector with a linear search, rather than a map, keeps the reasons in the order their first
  // page came; each page number joins the list of its reason.
  std::vector<std::pair<std::string, std::vector<int>>> reasons;
  for (const ReportPage& page : domain.pages) {
    if (page.failure.empty()) continue;
    auto same = std::find_if(reasons.begin(), reasons.end(),
                             [&page](const auto& reason) { return reason.first == page.failure; });
    if (same == reasons.end()) same = reasons.insert(reasons.end(), {page.failure, {}});
    same->second.push_back(page.number);
  }
  const std::string pageSeparator = Said(language, ReportText::kPageNumberSeparator);
  std::string text;
  for (const auto& [reason, pages] : reasons) {
    if (!text.empty()) text += Said(language, ReportText::kReasonSeparator);
    std::string numbers;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      numbers += (i > 0 ? pageSeparator : "") + std::to_string(pages[i]);
    }
    // SaidOf gets the reason's page count, so the wording can follow how many pages it names;
    // reasons after the first are preceded by the reason separator.
    text += SaidOf(language, pages.size(), ReportText::kReasonOnPages, {reason, numbers});
  }
  return text;
}

// Right under the summary and always open: which domains failed and why, so
// that no failure hides in a large run.
void FailedDomains(const ReportInput& input, const std::vector<DomainFigures>& figures,
                   std::string& out) {
  const ReportLanguage language = input.language;
  std::size_t domains = 0, pages = 0;
  for (const DomainFigures& f : figures) {
    domains += f.pagesFailed > 0 ? 1 : 0;
    pages += f.pagesFailed;
  }
  // With no failed page anywhere the section is left out entirely, heading included.
  if (domains == 0) return;
  Heading("failures", Said(language, ReportText::kFailedPagesHeading), out);
  Note(Said(language, ReportText::kFailedPagesInDomains,
            {SaidOf(language, pages, ReportText::kFailedPageCount, {Grouped(pages)}),
             SaidOf(language, domains, ReportText::kDomainCount, {Grouped(domains)})}),
       out);
  out += "<ul class=\"failures\">";
  std::size_t listed = 0;
  // Only the first kListedFailedDomains failing domains in list order are named; with 250 failing
  // domains, 200 are listed and the note below reports the other 50.
  for (std::size_t i = 0; i < input.domains.size() && listed < kListedFailedDomains; ++i) {
    if (figures[i].pagesFailed == 0) continue;
    ++listed;
    out += "<li><b>";
    AppendHtmlText(input.domains[i].name, out);
    out += "</b>";
    AppendHtmlText(Said(language, ReportText::kAfterDomainName), out);
    AppendHtmlText(FailureReasons(input.domains[i], language), out);
    out += "</li>";
  }
  out += "</ul>\n";
  if (domains > listed) {
    Note(SaidOf(language, domains - listed, ReportText::kMoreFailedDomains,
                {Grouped(domains - listed)}),
         out);
  }
}

void KeywordsPerDomain(const ReportInput& input, const std::vector<DomainFigures>& figures,
                       std::string& out) {
  const ReportLanguage language = input.language;
  const std::string title = Said(language, ReportText::kKeywordsPerDomain);
  Heading("keywords-per-domain", title, out);
  if (input.domains.empty()) {
    Note(Said(language, ReportText::kNoDomains), out);
    return;
  }
  // shown holds the largest domains plus failing ones outside them. largest is the part that is
  // the largest alone: with 100 domains and 45 shown, largest is 40 and the note adds 5 more with
  // failed pages out of 100; without extras failed stays empty.
  const std::vector<std::size_t> shown =
      LargestAndFailedDomains(figures, kBarChartDomains, kBarChartFailedDomains);
  if (shown.size() < input.domains.size()) {
    const std::size_t largest = std::min(kBarChartDomains, input.domains.size());
    const std::string failed =
        shown.size() > largest
            ? Said(language, ReportText::kAndMoreWithFailedPages, {Grouped(shown.size() - largest)})
            : std::string();
    Note(Said(language, ReportText::kLargestDomainsOfAll,
              {Grouped(largest), failed, Grouped(input.domains.size())}),
         out);
  }
  std::vector<ChartBar> bars;
  for (const std::size_t i : shown) {
    const DomainFigures& f = figures[i];
    const std::string& name = input.domains[i].name;
    // Only domains with failed pages get a mark, and their tooltip joins the keyword count with
    // it; the others keep the plain tooltip.
    const std::string mark = f.pagesFailed == 0
                                 ? std::string()
                                 : SaidOf(language, f.pagesFailed, ReportText::kFailedPageCount,
                                          {Grouped(f.pagesFailed)});
    std::string tooltip =
        SaidOf(language, f.keywords, ReportText::kKeywordsOfDomain, {name, Grouped(f.keywords)});
    if (!mark.empty()) tooltip = Said(language, ReportText::kTooltipWithMark, {tooltip, mark});
    bars.push_back({name, f.keywords, tooltip, mark});
  }
  Chart(BarChart(bars, title), out);
}

void Overlap(const ReportInput& input, const std::vector<DomainFigures>& figures,
             std::string& out) {
  const ReportLanguage language = input.language;
  const std::string title = Said(language, ReportText::kSharedByTwo);
  Heading("overlap", title, out);
  // A heat map of shared keywords needs at least two domains, so fewer gets a note instead of a
  // chart.
  if (input.domains.size() < 2) {
    Note(Said(language, ReportText::kFewerThanTwoDomains), out);
    return;
  }
  const std::vector<std::size_t> shown = LargestDomains(figures, kHeatMapDomains);
  if (shown.size() < input.domains.size()) {
    Note(Said(language, ReportText::kLargestDomainsShown,
              {Grouped(shown.size()), Grouped(input.domains.size())}),
         out);
  }
  std::vector<std::string> labels;
  for (const std::size_t i : shown) labels.push_back(input.domains[i].name);
  Note(Said(language, ReportText::kHeatMapNote), out);
  Chart(HeatMap(labels, SharedKeywordMatrix(input, shown), title, language), out);
}

void KeywordList(ReportText what, const std::vector<std::string>& keywords, ReportLanguage language,
                 std::string& out) {
  // An empty list writes nothing, not even its count line. The count line gives the full size
  // while at most kListedChanges items are listed: 130 keywords list 100, and a note reports 30
  // more.
  if (keywords.empty()) return;
  out += "<p>";
  AppendHtmlText(SaidOf(language, keywords.size(), what, {Grouped(keywords.size())}), out);
  out += "</p><ul>";
  for (std::size_t i = 0; i < keywords.size() && i < kListedChanges; ++i) {
    out += "<li>";
    AppendHtmlText(keywords[i], out);
    out += "</li>";
  }
  out += "</ul>";
  if (keywords.size() > kListedChanges) {
    Note(Said(language, ReportText::kAndMore, {Grouped(keywords.size() - kListedChanges)}), out);
  }
}

void Changes(const ReportInput& input, std::string& out) {
  const ReportLanguage language = input.language;
  Heading("changes", Said(language, ReportText::kChangesHeading), out);
  // Only domains with a changes value, that is compared with an earlier run, take part; the rest
  // appear nowhere in this section.
  std::vector<std::size_t> compared;
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    if (input.domains[i].changes) compared.push_back(i);
  }
  if (compared.empty()) {
    Note(Said(language, ReportText::kNothingCompared), out);
    return;
  }
  const auto count = [&input](std::size_t i) {
    return input.domains[i].changes->added.size() + input.domains[i].changes->lost.size();
  };
  std::vector<std::size_t> shown = compared;
  // Over the cap, a stable sort by added plus lost, largest first, keeps list order among ties;
  // the first kChangeChartDomains are kept, then the indices are sorted back so the chart follows
  // the domain list's order.
  if (shown.size() > kChangeChartDomains) {
    std::stable_sort(shown.begin(), shown.end(),
                     [&](std::size_t a, std::size_t b) { return count(a) > count(b); });
    shown.resize(kChangeChartDomains);
    std::sort(shown.begin(), shown.end());
    Note(Said(language, ReportText::kMostChangedDomains,
              {Grouped(shown.size()), Grouped(compared.size())}),
         out);
  }
  const auto runName = [&](const ReportDomain& domain) {
    return Said(language, ReportText::kRunName, {std::to_string(domain.changes->run)});
  };
  std::vector<ChangeBar> bars;
  for (const std::size_t i : shown) {
    const ReportDomain& domain = input.domains[i];
    bars.push_back(
        {domain.name, domain.changes->added.size(), domain.changes->lost.size(), runName(domain)});
  }
  Chart(ChangeChart(bars, Said(language, ReportText::kChangeChartTitle), language), out);
  // A domain with no new and no lost keyword still has its bar, but gets no expandable list.
  for (const std::size_t i : shown) {
    if (count(i) == 0) continue;
    const ReportDomain& domain = input.domains[i];
    const KeywordChangesSince& changes = *domain.changes;
    out += "<details><summary>";
    AppendHtmlText(Said(language, ReportText::kChangeSummary,
                        {domain.name, Grouped(changes.added.size()), Grouped(changes.lost.size()),
                         runName(domain)}),
                   out);
    out += "</summary>";
    KeywordList(ReportText::kNewKeywordList, changes.added, language, out);
    KeywordList(ReportText::kLostKeywordList, changes.lost, language, out);
    out += "</details>\n";
  }
}

void MostShared(const ReportInput& input, std::string& out) {
  const ReportLanguage language = input.language;
  const std::string title = Said(language, ReportText::kMostSharedHeading);
  Heading("shared", title, out);
  // At most kSharedKeywords keywords come back; an empty result gets a note instead of a chart.
  const std::vector<SharedKeyword> shared = MostSharedKeywords(input, kSharedKeywords);
  if (shared.empty()) {
    Note(Said(language, ReportText::kNoSharedKeyword), out);
    return;
  }
  std::vector<ChartBar> bars;
  for (const SharedKeyword& s : shared) {
    // Each bar's value is the number of domains sharing the keyword; the mark stays empty, since
    // these bars flag nothing.
    bars.push_back({s.keyword, s.domains,
                    SaidOf(language, s.domains, ReportText::kDomainsOfKeyword,
                           {s.keyword, Grouped(s.domains)}),
                    ""});
  }
  Note(Said(language, ReportText::kMostSharedNote, {Grouped(input.domains.size())}), out);
  Chart(BarChart(bars, title), out);
}

// null marks a domain never compared, so the script can tell it from one compared with zero
// changes.
void AppendNumberOrNull(bool present, std::size_t n, std::string& out) {
  out += present ? std::to_string(n) : "null";
}

// The texts the page's script shows, by the names it reads them by.
constexpr struct {
  // The key under "texts" the script reads; it is written into the JSON without escaping, so it
  // must be a plain identifier.
  const char* name;
  ReportText text;
} kScriptTexts[] = {
    {"domain", ReportText::kColumnDomain},     {"pagesRead", ReportText::kPagesRead},
    {"pagesFailed", ReportText::kPagesFailed}, {"keywords", ReportText::kKeywords},
    {"distinct", ReportText::kColumnDistinct}, {"added", ReportText::kColumnNew},
    {"lost", ReportText::kColumnLost},         {"page", ReportText::kColumnPage},
    {"keyword", ReportText::kColumnKeyword},   {"noRows", ReportText::kNoRowsMatch},
    {"rowsOfAll", ReportText::kRowsOfAll},     {"rowsOfFound", ReportText::kRowsOfFound},
    {"sortHint", ReportText::kSortHint},
};

// How much of the run the page's tables hold under the limits: the first
// domains of the list, and the keywords of their first pages, whole pages.
struct TableShare {
  // How many domains, from the start of the list, the tables hold: the smaller of the list's size
  // and limits.domains.
  std::size_t domains = 0;
  std::size_t pages = 0;  // pages with keywords, in list order
  std::size_t keywords = 0;
  // Keywords of the whole run, counted whatever the limits, so the note can compare keywords with
  // it.
  std::size_t allKeywords = 0;
};

// Pages are taken in list order until the first one that would pass limits.keywords or lies beyond
// share.domains; after that full stays set, so the table holds an unbroken prefix of pages. With a
// limit of 10 and pages of 4, 5 and 3 keywords, the first two fit (9), the third would make 12,
// and a later page of 1 is skipped too.
TableShare SharedInTables(const ReportInput& input, const ReportLimits& limits) {
  TableShare share;
  share.domains = std::min(input.domains.size(), limits.domains);
  bool full = false;
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    for (const ReportPage& page : input.domains[i].pages) {
      share.allKeywords += page.keywords.size();
      if (page.keywords.empty() || full) continue;
      // A page is never split: it goes in whole or sets full.
      full = i >= share.domains || share.keywords + page.keywords.size() > limits.keywords;
      if (full) continue;
      ++share.pages;
      share.keywords += page.keywords.size();
    }
  }
  return share;
}

// A note that the table holds part of the run, and where the rest is.
void DomainTableNote(const ReportInput& input, const TableShare& share, const ReportLimits& limits,
                     std::string& out) {
  // The note appears only when limits.domains cut the list; it links to limits.domainFile by a
  // relative URL and shows the file's name as the link text.
  if (share.domains == input.domains.size()) return;
  out += "<p class=\"note\">";
  AppendHtmlText(Said(input.language, ReportText::kDomainTableCapped,
                      {Grouped(share.domains), Grouped(input.domains.size())}),
                 out);
  out += " <a href=\"";
  AppendHtmlText(RelativeFileUrl(limits.domainFile), out);
  out += "\">";
  AppendHtmlText(limits.domainFile, out);
  out += "</a></p>\n";
}

void KeywordTableNote(const ReportInput& input, const TableShare& share, const ReportLimits& limits,
                      std::string& out) {
  // Shown whenever SharedInTables stopped before the last page with keywords, naming
  // limits.keywordCommand as the way to the rest.
  if (share.keywords == share.allKeywords) return;
  Note(Said(input.language, ReportText::kKeywordTableCapped,
            {Grouped(share.keywords), Grouped(share.allKeywords), limits.keywordCommand}),
       out);
}

// The tables' rows and the script's texts, as the page's script reads them:
// {"texts": {name: text...}, "domains": [name...], "domainRows": [[read,
// failed, keywords, distinct, new|null, lost|null]...], "pages": [[domain
// index, page, [keyword...]]...]}, as much of them as share holds. A
// text's {1}, {2}... are left for the script to fill.
void TableData(const ReportInput& input, const std::vector<DomainFigures>& figures,
               const TableShare& share, std::string& out) {
  // The data sits in a JSON script element with the id the page's script looks for; every string
  // goes through AppendScriptJsonString.
  out += "<script type=\"application/json\" id=\"report-data\">{\"texts\":{";
  for (std::size_t i = 0; i < std::size(kScriptTexts); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += kScriptTexts[i].name;
    out += "\":";
    AppendScriptJsonString(Said(input.language, kScriptTexts[i].text), out);
  }
  out += "},\n\"domains\":[";
  // "domains" and "domainRows" cover the same first share.domains entries, so row i belongs to
  // name i.
  for (std::size_t i = 0; i < share.domains; ++i) {
    if (i > 0) out += ',';
    AppendScriptJsonString(input.domains[i].name, out);
  }
  out += "],\n\"domainRows\":[";
  for (std::size_t i = 0; i < share.domains; ++i) {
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
  std::size_t written = 0;
  // Walks pages in the same order as SharedInTables and writes its first share.pages pages with
  // keywords, which are exactly the ones it counted; each row's first number indexes the "domains"
  // array.
  for (std::size_t i = 0; i < share.domains && written < share.pages; ++i) {
    for (const ReportPage& page : input.domains[i].pages) {
      if (page.keywords.empty() || written == share.pages) continue;
      out += written == 0 ? "[" : ",\n[";
      ++written;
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

// A CSV field: quoted, its quotes doubled, where a comma, quote or line
// break inside it would otherwise end it.
void AppendCsvField(std::string_view field, std::string& out) {
  // A field needing no quotes is copied as is; otherwise, for example, a"b,c is written as
  // "a""b,c".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

// Sections are appended in the order they appear on the page; the figures and table share are
// worked out once for all of them.
std::string HtmlReport(const ReportInput& input, const ReportLimits& limits) {
  const ReportLanguage language = input.language;
  const std::vector<DomainFigures> figures = FiguresByDomain(input);
  const TableShare share = SharedInTables(input, limits);
  std::string out;
  // Only a first guess at the size; the string grows as needed.
  out.reserve(4096 + 64 * input.domains.size());
  out += "<!DOCTYPE html>\n<html lang=\"";
  out += Said(language, ReportText::kHtmlLanguage);
  out +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing may be fetched: no script, style, font or image from elsewhere.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Without an icon of its own a browser asks the site for one.
      "<link rel=\"icon\" href=\"data:,\">\n<title>";
  AppendHtmlText(Said(language, ReportText::kPageTitle,
                      {Said(language, ReportText::kRunName, {std::to_string(input.run.id)})}),
                 out);
  out += "</title>\n<style>\n";
  out += ReportStyleSheet();
  out += "</style>\n</head>\n<body>\n";
  RunHeading(input, out);
  Summary(input, figures, out);
  FailedDomains(input, figures, out);
  KeywordsPerDomain(input, figures, out);
  Heading("domains", Said(language, ReportText::kDomainsHeading), out);
  DomainTableNote(input, share, limits, out);
  TableFrame("domain-table", ReportText::kSearchTheDomains, language, out);
  Overlap(input, figures, out);
  Changes(input, out);
  MostShared(input, out);
  Heading("keywords", Said(language, ReportText::kEveryKeywordHeading), out);
  KeywordTableNote(input, share, limits, out);
  TableFrame("keyword-table", ReportText::kSearchTheKeywords, language, out);
  out += "<noscript><p class=\"note\">";
  AppendHtmlText(Said(language, ReportText::kTablesNeedScript), out);
  out += "</p></noscript>\n";
  // The data block comes after the table frames and before the script, so the script finds both
  // already in the document when it runs.
  TableData(input, figures, share, out);
  out += "<script>\n";
  out += ReportScript();
  out += "</script>\n</body>\n</html>\n";
  return out;
}

// Every domain goes in, whatever the limits, with the same column titles as the page's table and
// CRLF line ends.
std::string DomainTableCsv(const ReportInput& input) {
  const std::vector<DomainFigures> figures = FiguresByDomain(input);
  // The mark tells a spreadsheet the bytes are UTF-8, which it would
  // otherwise read in the system's own code page.
  std::string out = "\xEF\xBB\xBF";
  const ReportText columns[] = {ReportText::kColumnDomain,   ReportText::kPagesRead,
                                ReportText::kPagesFailed,    ReportText::kKeywords,
                                ReportText::kColumnDistinct, ReportText::kColumnNew,
                                ReportText::kColumnLost};
  for (std::size_t c = 0; c < std::size(columns); ++c) {
    if (c > 0) out += ',';
    AppendCsvField(Said(input.language, columns[c]), out);
  }
  out += "\r\n";
  for (std::size_t i = 0; i < input.domains.size(); ++i) {
    const DomainFigures& f = figures[i];
    const std::optional<KeywordChangesSince>& changes = input.domains[i].changes;
    AppendCsvField(input.domains[i].name, out);
    out += ',' + std::to_string(f.pagesRead) + ',' + std::to_string(f.pagesFailed) + ',' +
           std::to_string(f.keywords) + ',' + std::to_string(f.distinctKeywords) + ',';
    // A domain never compared leaves its new and lost fields empty, where the page's JSON writes
    // null.
    if (changes) out += std::to_string(changes->added.size());
    out += ',';
    if (changes) out += std::to_string(changes->lost.size());
    out += "\r\n";
  }
  return out;
}
