// One reader keeps its page text from page to page: what an earlier, longer
// or failed page left in it never reaches a later page's result.
#include "harvest/page_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ByteSet Body(const std::string& html) { return ByteSet(html.begin(), html.end()); }

std::string Links(int count, const std::string& keyword) {
  std::string html;
  for (int i = 0; i < count; ++i) {
    html += "<a href=\"http://keyword.example.com/" + keyword + std::to_string(i) + "/\">\r\n";
  }
  return html;
}

// A keyword of a hundred 词, three bytes each in UTF-8 and two in GBK: the
// page text comes out a hundred bytes shorter than the body, room enough for
// whole links of an earlier page, were a reader to keep its bytes.
std::string ChineseLink() {
  std::string keyword;
  for (int i = 0; i < 100; ++i) keyword += "\xE8\xAF\x8D";
  return Links(1, keyword);
}

TEST(RankingPageReader, AKeptReaderReadsEachPageAsAFreshOneDoes) {
  const std::string pager = "<a href=\"/baidu/d/2/position/\">";
  ByteSet notUtf8 = Body(Links(3, "bad") + pager);
  notUtf8.push_back(0xFF);
  ByteSet zeroInside = Body(Links(2, "before"));
  zeroInside.push_back(0x00);
  const ByteSet afterZero = Body(Links(2, "after") + pager);
  zeroInside.insert(zeroInside.end(), afterZero.begin(), afterZero.end());
  static const struct {
    const char* name;
    WebResponse response;
  } pages[] = {
      {"long page", {Body(Links(2000, "long") + pager + pager), 200, {}}},
      {"shorter page, shorter text than body", {Body(ChineseLink()), 200, {}}},
      {"not UTF-8", {notUtf8, 200, {}}},
      {"text ends at a zero byte", {zeroInside, 200, {}}},
      {"empty body", {{}, 200, {}}},
      {"failed transfer", {{}, 0, "Timeout was reached"}},
      {"page after the failures", {Body(ChineseLink() + pager), 200, {}}},
  };
  RankingPageReader kept;
  for (const auto& page : pages) {
    const PageRequest request{"d", 1, "http://rank.example.com/baidu/d/"};
    const PageResult read = kept.Read(request, page.response);
    const PageResult fresh = RankingPageReader().Read(request, page.response);
    EXPECT_EQ(read.keywords, fresh.keywords) << page.name;
    EXPECT_EQ(read.furtherPages, fresh.furtherPages) << page.name;
    EXPECT_EQ(read.failure, fresh.failure) << page.name;
  }
}

}  // namespace
