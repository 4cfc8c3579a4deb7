/*
 * Holds every report text in both languages in one constant table, kRows, whose row i is
 * ReportText i, so a text is found by indexing rather than searching. Said takes a row's English
 * or Chinese column and hands it to Filled, which puts values in place of {1} to {9}; SaidOf first
 * picks the English plural column when the count is not 1. A static_assert checks at compile time
 * that the table and the enum agree, so adding a text to one without the other fails to build.
 */
#include "report/report_texts.h"

#include <iterator>

namespace {

// One text in both languages; english and chinese are set in every row, englishPlural only in
// texts about a count.
struct Row {
  ReportText text;
  const char* english;
  const char* chinese;
  // Texts about a count: the English for any count but 1 (english is for 1).
  const char* englishPlural = nullptr;
};

using T = ReportText;

// Symbols written as escapes, as they are easy to mistake for ASCII:
// \xE2\x80\x93 the en dash of a range, \xE2\x88\x92 the minus sign,
// \xE2\x86\x90 and \xE2\x86\x92 arrows left and right. Chinese texts take
// full-width punctuation, and a space between Chinese and digits or Latin.
constexpr Row kRows[] = {
    {T::kHtmlLanguage, "en", "zh-CN"},
    {T::kPageTitle, "ruziduz report: {1}", "ruziduz 报告：{1}"},
    {T::kRunName, "run {1}", "运行 #{1}"},
    {T::kStartedByBatchCommand, "Started {1} by ruziduz-cli, {2}; rank host {3}.",
     "由 ruziduz-cli 于 {1} 开始，{2}；排名服务主机：{3}。"},
    {T::kStartedByWindow, "Started {1} by the window, {2}; rank host {3}.",
     "由窗口程序于 {1} 开始，{2}；排名服务主机：{3}。"},
    {T::kFinished, "finished", "已完成"},
    {T::kPartial, "partial", "部分完成"},
    {T::kUnfinished, "unfinished", "未完成"},

    {T::kDomains, "domains", "域名"},
    {T::kPagesRead, "pages read", "已读取的页面"},
    {T::kPagesFailed, "pages failed", "失败的页面"},
    {T::kDomainsWithFailedPages, "domains with failed pages", "有失败页面的域名"},
    {T::kKeywords, "keywords", "关键词"},

    {T::kFailedPagesHeading, "Failed pages", "失败的页面"},
    {T::kFailedPageCount, "{1} failed page", "{1} 个失败的页面", "{1} failed pages"},
    {T::kDomainCount, "{1} domain", "{1} 个域名", "{1} domains"},
    {T::kFailedPagesInDomains, "{1} in {2}:", "{2}中共有 {1}："},
    {T::kAfterDomainName, ": ", "："},
    {T::kReasonOnPages, "{1} (page {2})", "{1}（第 {2} 页）", "{1} (pages {2})"},
    {T::kPageNumberSeparator, ", ", "、"},
    {T::kReasonSeparator, "; ", "；"},
    {T::kMoreFailedDomains,
     "and {1} more domain; the domain table below, or the file it links, holds every one.",
     "另有 {1} 个域名未列出；下方的域名表（或其链接的文件）列出了全部域名。",
     "and {1} more domains; the domain table below, or the file it links, holds every one."},

    {T::kKeywordsPerDomain, "Keywords per domain", "各域名的关键词数"},
    {T::kNoDomains, "The run has no domains.", "本次运行没有域名。"},
    {T::kLargestDomainsOfAll,
     "The {1} domains with the most keywords{2}, of {3}; the domain table below, or the file it "
     "links, holds every one.",
     "共 {3} 个域名，图中为关键词最多的 {1} 个{2}；下方的域名表（或其链接的文件）列出了全部域名。"},
    {T::kAndMoreWithFailedPages, " and {1} more with failed pages",
     "，另加 {1} 个有失败页面的域名"},
    {T::kKeywordsOfDomain, "{1}: {2} keyword", "{1}：{2} 个关键词", "{1}: {2} keywords"},
    {T::kTooltipWithMark, "{1}, {2}", "{1}，{2}"},

    {T::kSharedByTwo, "Keywords shared by two domains", "两个域名共有的关键词"},
    {T::kFewerThanTwoDomains, "The run has fewer than two domains.", "本次运行的域名少于两个。"},
    {T::kLargestDomainsShown, "The {1} domains with the most keywords, of {2}.",
     "共 {2} 个域名，图中为关键词最多的 {1} 个。"},
    {T::kHeatMapNote,
     "Each cell is the number of distinct keywords both domains have; hover for the names.",
     "每格是两个域名都有的不同关键词的个数；鼠标悬停可看到域名。"},
    {T::kDistinctKeywordsOfDomain, "{1}: {2} distinct keyword", "{1}：{2} 个不同的关键词",
     "{1}: {2} distinct keywords"},
    {T::kKeywordsSharedByPair, "{1} and {2} share {3} keyword", "{1} 与 {2} 共有 {3} 个关键词",
     "{1} and {2} share {3} keywords"},

    {T::kChangesHeading, "New and lost keywords since each domain's previous run",
     "新增/丢失的关键词（与各域名的上次运行相比）"},
    {T::kNothingCompared,
     "No domain of this run can be compared with an earlier run (both harvests must be whole).",
     "本次运行中没有能与之前运行比较的域名（两次采集都必须完整）。"},
    {T::kMostChangedDomains,
     "The {1} domains with the most changes, of {2} compared; the domain table, or the file it "
     "links, holds every one.",
     "共比较了 {2} 个域名，图中为变化最多的 {1} 个；域名表（或其链接的文件）列出了全部域名。"},
    {T::kChangeChartTitle, "New and lost keywords", "新增/丢失的关键词"},
    {T::kLostLegend, "\xE2\x86\x90 lost", "\xE2\x86\x90 丢失"},
    {T::kNewLegend, "new \xE2\x86\x92", "新增 \xE2\x86\x92"},
    {T::kLostTooltip, "{1}: {2} keyword lost (against {3})", "{1}：丢失 {2} 个关键词（对比{3}）",
     "{1}: {2} keywords lost (against {3})"},
    {T::kNewTooltip, "{1}: {2} new keyword (against {3})", "{1}：新增 {2} 个关键词（对比{3}）",
     "{1}: {2} new keywords (against {3})"},
    {T::kChangeSummary, "{1}: +{2} \xE2\x88\x92{3} against {4}",
     "{1}：+{2} \xE2\x88\x92{3}（对比{4}）"},
    {T::kNewKeywordList, "{1} new keyword:", "新增 {1} 个关键词：", "{1} new keywords:"},
    {T::kLostKeywordList, "{1} lost keyword:", "丢失 {1} 个关键词：", "{1} lost keywords:"},
    {T::kAndMore, "and {1} more", "另有 {1} 个"},

    {T::kMostSharedHeading, "Keywords most domains share", "最多域名共有的关键词"},
    {T::kNoSharedKeyword, "No keyword is found in two domains.",
     "没有关键词同时出现在两个域名中。"},
    {T::kMostSharedNote, "How many of the {1} domains have each keyword.",
     "各关键词出现在几个域名中（共 {1} 个域名）。"},
    {T::kDomainsOfKeyword, "{1}: {2} domain", "{1}：{2} 个域名", "{1}: {2} domains"},

    {T::kDomainsHeading, "Domains", "域名"},
    {T::kEveryKeywordHeading, "Every keyword", "全部关键词"},
    {T::kSearchPlaceholder, "search", "搜索"},
    {T::kSearchTheDomains, "search the domains", "搜索域名"},
    {T::kSearchTheKeywords, "search the keywords", "搜索关键词"},
    {T::kFirstPage, "first", "首页"},
    {T::kPreviousPage, "previous", "上一页"},
    {T::kNextPage, "next", "下一页"},
    {T::kLastPage, "last", "末页"},
    {T::kTablesNeedScript, "The two tables need JavaScript; the charts do not.",
     "两个表格需要 JavaScript，图表不需要。"},

    {T::kColumnDomain, "domain", "域名"},
    {T::kColumnDistinct, "distinct", "不同关键词"},
    {T::kColumnNew, "new", "新增"},
    {T::kColumnLost, "lost", "丢失"},
    {T::kColumnPage, "page", "页码"},
    {T::kColumnKeyword, "keyword", "关键词"},
    {T::kNoRowsMatch, "no rows match", "没有匹配的行"},
    {T::kRowsOfAll, "rows {1}\xE2\x80\x93{2} of {3}, page {4} of {5}",
     "第 {1}\xE2\x80\x93{2} 行，共 {3} 行，第 {4}/{5} 页"},
    {T::kRowsOfFound, "rows {1}\xE2\x80\x93{2} of {3} (of {6}), page {4} of {5}",
     "第 {1}\xE2\x80\x93{2} 行，匹配 {3} 行（共 {6} 行），第 {4}/{5} 页"},
    {T::kSortHint, "sort by this column; click again for the reverse order",
     "按此列排序，再次点击反向排序"},

    {T::kDomainTableCapped,
     "The table holds the first {1} of {2} domains; this file holds every one:",
     "表中为前 {1} 个域名（共 {2} 个）；全部域名见此文件："},
    {T::kKeywordTableCapped,
     "The table holds the first {1} of {2} keywords; this command gives every one: {3}",
     "表中为前 {1} 个关键词（共 {2} 个）；以下命令给出全部关键词：{3}"},
};

// True when kRows has as many rows as ReportText has texts and each row sits at its own text's
// index; a row missing, added twice or moved makes it false.
constexpr bool OneRowPerTextInOrder() {
  if (std::size(kRows) != static_cast<std::size_t>(ReportText::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<std::size_t>(kRows[i].text) != i) return false;
  }
  return true;
}
// Failing this stops the build, before RowOf could hand back another text's row.
static_assert(OneRowPerTextInOrder(), "kRows has one row per ReportText, in its order");

// Copies text, putting values[N-1] in place of each {N} with N a single digit from 1 to 9; for
// example "{1} (page {2})" with {"timeout", "3"} gives "timeout (page 3)". Output is never
// rescanned, so a value holding "{2}" stays as it is.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  // The template's length is only a first guess; values longer than their placeholders make the
  // string grow.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 2 < size keeps text[i + 2] in range; "{10}" fails the closing-brace test and is copied
    // as written.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
        text[i + 1] <= '9') {
      // Zero-based: {1} is values[0].
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      // A {N} beyond the values given falls through and is copied as written, brace by brace.
      if (n < values.size()) {
        out += values.begin()[n];
        // Skips the digit and closing brace; the loop's ++i then moves past them.
        i += 2;
        continue;
      }
    }
    // Every other byte, the UTF-8 bytes of Chinese text included, is copied unchanged; a lone '{'
    // or '}' stays.
    out += text[i];
  }
  return out;
}

// Direct indexing holds only because the static_assert above keeps row i at text i.
const Row& RowOf(ReportText text) { return kRows[static_cast<std::size_t>(text)]; }

}  // namespace

std::string Said(ReportLanguage language, ReportText text,
                 std::initializer_list<std::string_view> values) {
  const Row& row = RowOf(text);
  // Any language other than kChinese reads the English column.
  return Filled(language == ReportLanguage::kChinese ? row.chinese : row.english, values);
}

std::string SaidOf(ReportLanguage language, std::size_t count, ReportText text,
                   std::initializer_list<std::string_view> values) {
  const Row& row = RowOf(text);
  // Only English has a plural form: with count 2, kFailedPageCount gives "{1} failed pages", with
  // count 1 "{1} failed page", and count 0 also takes the plural.
  if (language == ReportLanguage::kEnglish && count != 1 && row.englishPlural) {
    return Filled(row.englishPlural, values);
  }
  // A row without englishPlural, count 1, and every Chinese text come here: Chinese reads its one
  // column, English its singular one.
  return Said(language, text, values);
}
