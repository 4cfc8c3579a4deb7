/*
 * Builds the sample ranking pages. PageRng seeds a SampleRng from the domain's hash and the page
 * number. PageRows draws a page's rows from that generator, and RenderPage wraps them in the HTML
 * frame of header, summary, table, pager and footer. A page is computed from its domain and page
 * number with no other input, and a page's first keyword repeats the previous page's last one.
 * LargeRankingPage reuses the same rendering to reach a size.
 */
#include "tools/sample-service/sample_pages.h"

#include "tools/sample-service/sample_words.h"
#include "tools/sample-service/service_addresses.h"

namespace {

constexpr int kPages12 = 12;
constexpr int kShortDomainRows = 2;
constexpr int kBenchPagerLinks = 10;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Escapes the four characters that matter in element text and double-quoted attributes. RenderPage
// passes the domain through it before placing it anywhere.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

SampleRng PageRng(std::string_view domain, int page) {
  // XOR-ing a multiple of the page number into the domain's hash gives each page of a domain its
  // own seed.
  return SampleRng{DomainHash(domain) ^ (static_cast<std::uint64_t>(page) * 0xD6E8FEB86659FD93ull)};
}

RankingRow RandomRow(SampleRng& rng, std::string keyword) {
  // The draws are taken in a fixed order (rank, then PC volume, then mobile volume). Changing that
  // order changes every generated page.
  RankingRow row{std::move(keyword), 1 + rng.Below(100), 0, 0};
  row.pcVolume = rng.Below(3000);
  row.mobileVolume = rng.Below(12000);
  return row;
}

// "第2页第7位": the result page and the place on it, ten results a page.
std::string RankText(int rank) {
  // Example: rank 17 gives page (16 / 10) + 1 = 2 and place 16 % 10 + 1 = 7. Rank 10 gives page 1,
  // place 10.
  return "第" + std::to_string((rank - 1) / 10 + 1) + "页第" + std::to_string((rank - 1) % 10 + 1) +
         "位";
}

std::string RowHtml(int number, const RankingRow& row) {
  // The keyword link closes with /"> right after the path, which is where the
  // program's pattern ends a keyword; target= stands before href= for that.
  return "<tr><td class=\"no\">" + std::to_string(number) +
         "</td><td class=\"kw\"><a target=\"_blank\" href=\"http://" + kServiceKeywordHost + "/" +
         row.keyword + "/\">" + row.keyword + "</a></td><td class=\"rank\">" + RankText(row.rank) +
         "</td><td class=\"pc\">" + std::to_string(row.pcVolume) + "</td><td class=\"mobile\">" +
         std::to_string(row.mobileVolume) + "</td><td class=\"title\">" + row.keyword +
         "_相关网页</td></tr>\n";
}

// One link per page; every link ends in /position/"> (the page-link marker),
// the current one included, so the marker count is the page count.
std::string PagerHtml(std::string_view escapedDomain, int page, int pageCount) {
  std::string html = "<div class=\"pager\">\n";
  for (int n = 1; n <= pageCount; ++n) {
    // PagerLinkUrl receives the already escaped domain.
    html += "<a" + std::string(n == page ? " class=\"current\"" : "") + " href=\"" +
            PagerLinkUrl(escapedDomain, n) + "\">" + std::to_string(n) + "</a>\n";
  }
  return html + "</div>\n";
}

std::string RenderPage(std::string_view domain, int page, int pageCount,
                       const std::vector<RankingRow>& rows) {
  // The escaped name is used everywhere the domain appears, including the URL built by RankPageUrl
  // and the pager.
  const std::string name = HtmlEscape(domain);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
      "的百度关键词排名_第" + std::to_string(page) +
      "页 - 站长数据</title>\n<link rel=\"stylesheet\" href=\"/static/css/rank.css\">\n"
      "</head>\n<body>\n<div class=\"header\"><a href=\"http://" +
      kServiceRankHost + "/\">站长数据</a> &gt; <a href=\"" + RankPageUrl(name, 1) + "\">" + name +
      "</a> &gt; 百度关键词排名</div>\n<div class=\"summary\">" + name + " 的百度关键词，第 <b>" +
      std::to_string(page) + "</b>/<b>" + std::to_string(pageCount) +
      "</b> 页，排名与搜索量每日更新。</div>\n<table class=\"rank-table\">\n<thead><tr>"
      "<th>序号</th><th>关键词</th><th>排名</th><th>PC搜索量</th><th>移动搜索量</th>"
      "<th>网页标题</th></tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) html += RowHtml(static_cast<int>(i) + 1, rows[i]);
  // The pager follows pageCount rather than the rows, which lets LargeRankingPage show 10 pager
  // links on a single page.
  html += "</tbody>\n</table>\n" + PagerHtml(name, page, pageCount);
  html += "<div class=\"footer\">数据仅供参考 | <a href=\"http://" + std::string(kServiceRankHost) +
          "/about/\">关于我们</a></div>\n</body>\n</html>\n";
  return html;
}

}  // namespace

bool IsShortDomain(std::string_view domain) {
  constexpr std::string_view kStart = "short-", kEnd = ".test";
  // There must be at least one character between "short-" and ".test", so "short-.test" fails the
  // size check.
  if (domain.size() <= kStart.size() + kEnd.size() || !domain.starts_with(kStart) ||
      !EndsWith(domain, kEnd)) {
    return false;
  }
  const std::string_view number =
      domain.substr(kStart.size(), domain.size() - kStart.size() - kEnd.size());
  // Example: "short-12.test" is short, and "short-1a.test" is not.
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

int PageCount(std::string_view domain) {
  // pages12.test has 12 pages and every other .test name has one. Other domains get 1 to 5 pages,
  // since the hash modulo 5 lies between 0 and 4.
  if (domain == "pages12.test") return kPages12;
  if (EndsWith(domain, ".test")) return 1;
  return 1 + static_cast<int>(DomainHash(domain) % 5);
}

std::vector<RankingRow> PageRows(std::string_view domain, int page) {
  std::vector<RankingRow> rows;
  // A page out of range gives no rows, which RankingPage turns into an empty string.
  if (page < 1 || page > PageCount(domain)) return rows;
  SampleRng rng = PageRng(domain, page);
  if (IsShortDomain(domain)) {
    // Short domains get exactly two rows, with no junk row and no keyword carried over from the
    // previous page.
    for (int i = 0; i < kShortDomainRows; ++i) rows.push_back(RandomRow(rng, SampleKeyword(rng)));
    return rows;
  }
  const int count = 6 + rng.Below(10);
  for (int i = 0; i < count; ++i) rows.push_back(RandomRow(rng, SampleKeyword(rng)));
  // Finding page n recomputes page n-1, which recomputes page n-2, and so on down to page 1. Each
  // page is rebuilt from its own seed, so the carried keyword is the one that earlier page really
  // ends with.
  if (page > 1) rows.front().keyword = PageRows(domain, page - 1).back().keyword;
  // The filtered keyword never goes last, so the repeat above always carries
  // a real keyword over.
  if (page == 1 || rng.Below(2) == 0) {
    // Inserting at 1 or later keeps the carried-over keyword in the first row.
    auto at = rows.begin() + 1 + rng.Below(count - 1);
    rows.insert(at, RandomRow(rng, std::string(JunkKeyword(rng))));
  }
  return rows;
}

std::string RankingPage(std::string_view domain, int page) {
  std::vector<RankingRow> rows = PageRows(domain, page);
  if (rows.empty()) return "";
  return RenderPage(domain, page, PageCount(domain), rows);
}

std::string LargeRankingPage(std::size_t minBytes) {
  // The seed comes from a fixed name, so every call builds the same page; responses.cpp builds it
  // only once.
  SampleRng rng{DomainHash("bench.example.com")};
  std::vector<RankingRow> rows;
  std::size_t rowBytes = 0;
  // The frame around the rows is about 1.5 KB; grow until the page is big enough.
  while (rowBytes + 1500 < minBytes) {
    rows.push_back(RandomRow(rng, SampleKeyword(rng)));
    rowBytes += RowHtml(static_cast<int>(rows.size()), rows.back()).size();
  }
  std::string page = RenderPage("bench.example.com", 1, kBenchPagerLinks, rows);
  // The 1500-byte estimate of the frame can fall short. Each extra row then re-renders the whole
  // page, until the true size reaches minBytes.
  while (page.size() < minBytes) {
    rows.push_back(RandomRow(rng, SampleKeyword(rng)));
    page = RenderPage("bench.example.com", 1, kBenchPagerLinks, rows);
  }
  return page;
}
