// The report in each language: every word a reader sees (text, tooltips,
// chart labels, the search box and the script's texts) is in the page's
// language, none left in the other; the texts table gives each language the
// same values to show; and values go into texts as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report_texts.h"

namespace {

// A run in ASCII alone (domains, keywords, reasons), so that a word of either
// language in the page comes from the page's own texts. Large enough for
// every note a large run gets: more domains than any chart holds, failed
// pages, changes for every domain, one with more new keywords than are
// listed.
ReportInput AsciiRun(ReportLanguage language) {
  ReportInput input{
      language,
      {12, "2026-12-13T01:00:00Z", false, ReportRunState::kPartial, "rank.example.com"},
      {}};
  for (int i = 0; i < 45; ++i) {
    ReportDomain domain{"site" + std::to_string(i) + ".test", {{1, {}, ""}}, std::nullopt};
    for (int k = 0; k < 20 + i % 10; ++k) {
      domain.pages[0].keywords.push_back("kw" + std::to_string((i + k) % 80));
    }
    if (i % 15 == 0) domain.pages.push_back({2, {}, "HTTP 500"});
    KeywordChangesSince changes{3, {domain.pages[0].keywords[0]}, {"gone" + std::to_string(i)}};
    for (int k = 0; i == 1 && k < 105; ++k) changes.added.push_back("plus" + std::to_string(k));
    domain.changes = changes;
    input.domains.push_back(domain);
  }
  return input;
}

// The ASCII words of the run's own values, which either page may show.
std::set<std::string> WordsOfTheData(const ReportInput& input) {
  std::vector<std::string> values = {input.run.started, input.run.rankHost};
  for (const ReportDomain& domain : input.domains) {
    values.push_back(domain.name);
    for (const ReportPage& page : domain.pages) {
      values.push_back(page.failure);
      values.insert(values.end(), page.keywords.begin(), page.keywords.end());
    }
    if (domain.changes) {
      values.insert(values.end(), domain.changes->added.begin(), domain.changes->added.end());
      values.insert(values.end(), domain.changes->lost.begin(), domain.changes->lost.end());
    }
  }
  std::set<std::string> words;
  for (const std::string& value : values) {
    std::string word;
    for (const char c : value + ' ') {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
      } else if (!word.empty()) {
        words.insert(word);
        word.clear();
      }
    }
  }
  return words;
}

void Unescape(std::string& text) {
  static const struct {
    const char* reference;
    const char* character;
  } kReferences[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& r : kReferences) {
    for (std::size_t at = text.find(r.reference); at != std::string::npos;
         at = text.find(r.reference, at + 1)) {
      text.replace(at, std::string_view(r.reference).size(), r.character);
    }
  }
}

// What a reader of the page sees or hears: element text (the style sheet and
// the script's code left out), the search box's placeholder and label, and
// the texts the script puts in the tables.
std::vector<std::string> ShownTexts(std::string page) {
  for (const char* element : {"<style>", "<script>"}) {
    const std::size_t start = page.find(element);
    page.erase(start, page.find("</", start) - start);
  }
  std::vector<std::string> shown;
  const std::size_t data = page.find("<script type=\"application/json\"");
  const std::size_t dataEnd = page.find("\"domains\":", data);
  for (std::size_t at = page.find("\":\"", data); at < dataEnd; at = page.find("\":\"", at)) {
    at += 3;
    shown.push_back(page.substr(at, page.find('"', at) - at));
  }
  page.erase(data, page.find("</script>", data) - data);
  for (const std::string attribute : {"placeholder=\"", "aria-label=\""}) {
    for (std::size_t at = page.find(attribute); at != std::string::npos;
         at = page.find(attribute, at)) {
      at += attribute.size();
      shown.push_back(page.substr(at, page.find('"', at) - at));
    }
  }
  for (std::size_t at = page.find('>'); at != std::string::npos; at = page.find('>', at)) {
    const std::size_t end = page.find('<', ++at);
    if (end == std::string::npos) break;
    if (page.find_first_not_of(" \n", at) < end) shown.push_back(page.substr(at, end - at));
  }
  for (std::string& text : shown) Unescape(text);
  return shown;
}

// The Chinese and CJK punctuation in text: code points in the CJK blocks
// and the full-width forms (U+2E80-U+9FFF, U+FF00-U+FFEF).
std::string ChineseIn(const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 3) {
      const unsigned code =
          (lead & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
      if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF)) {
        found += text.substr(i, 3);
      }
    }
    i += length;
  }
  return found;
}

// The ASCII words of text that are not in allowed.
std::string ForeignWords(const std::string& text, const std::set<std::string>& allowed) {
  std::string foreign, word;
  for (const char c : text + ' ') {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    if (!word.empty() && !allowed.contains(word)) foreign += word + ' ';
    word.clear();
  }
  return foreign;
}

TEST(ReportLanguage, EveryShownWordIsInThePagesLanguage) {
  static const struct {
    const char* name;
    ReportLanguage language;
    const char* htmlLanguage;
    std::vector<std::string> shown;  // among the texts shown, as they are
  } cases[] = {
      {"English",
       ReportLanguage::kEnglish,
       "en",
       {"run 12", "Failed pages", "3 failed pages in 3 domains:", "Keywords per domain",
        "Every keyword", "search", "first", "last", "keyword", "no rows match", "\xE2\x86\x90 lost",
        "Started 2026-12-13T01:00:00Z by ruziduz-cli, partial; rank host rank.example.com."}},
      {"Chinese",
       ReportLanguage::kChinese,
       "zh-CN",
       {"运行 #12", "失败的页面", "3 个域名中共有 3 个失败的页面：", "各域名的关键词数",
        "全部关键词", "搜索", "首页", "末页", "关键词", "没有匹配的行", "\xE2\x86\x90 丢失",
        "由 ruziduz-cli 于 2026-12-13T01:00:00Z 开始，部分完成；排名服务主机：rank.example.com。"}},
  };
  // Words that are names in both languages.
  std::set<std::string> allowed = {"ruziduz", "cli", "JavaScript"};
  allowed.merge(WordsOfTheData(AsciiRun(ReportLanguage::kEnglish)));
  for (const auto& c : cases) {
    // The large run, and one with nothing to show, which says so in notes.
    for (const ReportInput& input : {AsciiRun(c.language), ReportInput{c.language, {}, {}}}) {
      const std::string page = HtmlReport(input);
      const std::string trace =
          std::string(c.name) + ", " + std::to_string(input.domains.size()) + " domains";
      EXPECT_NE(page.find("<html lang=\"" + std::string(c.htmlLanguage) + "\">"), std::string::npos)
          << trace;
      const std::vector<std::string> shown = ShownTexts(page);
      for (const std::string& text : shown) {
        if (c.language == ReportLanguage::kEnglish) {
          EXPECT_EQ(ChineseIn(text), "") << trace << ": " << text;
        } else {
          EXPECT_EQ(ForeignWords(text, allowed), "") << trace << ": " << text;
        }
      }
      if (input.domains.empty()) continue;
      for (const std::string& text : c.shown) {
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), text) != shown.end())
            << trace << ": " << text;
      }
    }
  }
}

// A translation that drops a {N} loses that value from the page.
TEST(ReportTexts, EveryLanguageShowsTheSameValues) {
  const auto placeholders = [](const std::string& text) {
    std::set<std::string> found;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
      found.insert(text.substr(at, 3));
    }
    return found;
  };
  for (int i = 0; i < static_cast<int>(ReportText::kCount); ++i) {
    const ReportText text = static_cast<ReportText>(i);
    const std::string english = Said(ReportLanguage::kEnglish, text);
    const std::string plural = SaidOf(ReportLanguage::kEnglish, 2, text, {});
    const std::string chinese = Said(ReportLanguage::kChinese, text);
    EXPECT_FALSE(english.empty()) << i;
    EXPECT_FALSE(chinese.empty()) << i << ": " << english;
    EXPECT_EQ(placeholders(chinese), placeholders(english)) << i << ": " << english;
    EXPECT_EQ(placeholders(plural), placeholders(english)) << i << ": " << english;
  }
}

TEST(ReportTexts, ValuesGoInAsTheyAre) {
  static const struct {
    const char* name;
    ReportLanguage language;
    std::size_t count;
    ReportText text;
    std::initializer_list<std::string_view> values;
    const char* said;
  } cases[] = {
      {"one", ReportLanguage::kEnglish, 1, ReportText::kFailedPageCount, {"1"}, "1 failed page"},
      {"many", ReportLanguage::kEnglish, 0, ReportText::kFailedPageCount, {"0"}, "0 failed pages"},
      {"Chinese has one form",
       ReportLanguage::kChinese,
       2,
       ReportText::kFailedPageCount,
       {"2"},
       "2 个失败的页面"},
      {"values in the language's order",
       ReportLanguage::kChinese,
       7,
       ReportText::kFailedPagesInDomains,
       {"7 个失败的页面", "5 个域名"},
       "5 个域名中共有 7 个失败的页面："},
      {"a value that looks like a place for one",
       ReportLanguage::kEnglish,
       3,
       ReportText::kKeywordsSharedByPair,
       {"{2}.com", "{3}", "3"},
       "{2}.com and {3} share 3 keywords"},
      {"too few values",
       ReportLanguage::kEnglish,
       1,
       ReportText::kReasonOnPages,
       {"HTTP 500"},
       "HTTP 500 (page {2})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaidOf(c.language, c.count, c.text, c.values), c.said) << c.name;
  }
}

}  // namespace
