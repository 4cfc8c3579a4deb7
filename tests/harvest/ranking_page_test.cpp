#include "harvest/ranking_page.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <iterator>
#include <random>
#include <string>

namespace {

// Keyword link and pager link as the ranking pages write them.
Text Link(const Text& keyword) {
  return "<a href=\"http://keyword.example.com/" + keyword + "/\">";
}
const Text kMarker = "<a href=\"http://rank.example.com/baidu/a.com/2/position/\">2</a>";

const Text kZhong = "\xD6\xD0";  // 中 in GBK
const Text kWen = "\xCE\xC4";    // 文 in GBK
// €欧元 in GBK: the euro sign is the one byte 0x80.
const Text kEuroOuYuan = "\x80\xC5\xB7\xD4\xAA";

TEST(ExtractKeywords, PagesGiveTheirKeywordsInOrder) {
  static const struct {
    const char* name;
    Text page;
    TextArray keywords;
  } cases[] = {
      {"one link", "<li>" + Link("seo") + "seo</a></li>", {"seo"}},
      {"chinese keyword", Link(kZhong + kWen), {kZhong + kWen}},
      {"keyword starting with the euro sign",
       "<li>" + Link(kEuroOuYuan) + kEuroOuYuan + "</a></li>\r\n<li>" + Link("seo") +
           "seo</a></li>",
       {kEuroOuYuan, "seo"}},
      {"escapes and entities stay", Link("%E4%B8%AD+a&amp;b c"), {"%E4%B8%AD+a&amp;b c"}},
      {"several segments", Link("a/b"), {"a/b"}},
      {"capitals in scheme and host",
       "<a href=\"HTTP://KEYWORD.Example.COM/SeoTool/\">",
       {"SeoTool"}},
      {"unclosed link runs to the next suffix across lines",
       "<a href=\"http://keyword.example.com/x/\" title=\"t\">x</a>\r\n" + Link("y") + "y</a>",
       {"x/\" title=\"t\">x</a>\r\n<a href=\"y"}},
      {"two links", Link("a1") + Link("b2"), {"a1", "b2"}},
      {"same link twice", Link("seo") + "\n" + Link("seo"), {"seo", "seo"}},
      {"empty candidate is dropped, the next link stays", Link("") + Link("seo"), {"seo"}},
      {"dots of the host are wildcards, the prefix stays",
       "<a href=\"http://keyword-example_com/seo/\">",
       {"http://keyword-example_com/seo"}},
      {"other host", "<a href=\"http://rank.example.com/seo/\">", {}},
      {"link without its closing suffix", "<a href=\"http://keyword.example.com/seo/\" >", {}},
      {"no links", "<html><body>nothing</body></html>", {}},
      {"empty page", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextArray keywords = {"left over"};
    ExtractKeywords(c.page, keywords);
    EXPECT_EQ(keywords, c.keywords);
  }
}

// The filter drops exactly the empty text and the pieces of "com", ".cn",
// ".net", "www." and "http", ignoring ASCII case.
TEST(ExtractKeywords, FilterDropsPiecesOfTheFilterTexts) {
  static const char* const dropped[] = {
      ".",   "c",   "e",   "h",    "m",    "n",   "o",   "p",   "t",    "w",    ".c",
      ".n",  "cn",  "co",  "et",   "ht",   "ne",  "om",  "tp",  "tt",   "w.",   "ww",
      ".cn", ".ne", "com", "htt",  "net",  "ttp", "ww.", "www", ".net", "http", "www.",
      "CoM", ".CN", "NeT", "WwW.", "HTTP", "C",   "W",   "hT",
  };
  for (const char* candidate : dropped) {
    TextArray keywords;
    ExtractKeywords(Link(candidate), keywords);
    EXPECT_TRUE(keywords.empty()) << "candidate \"" << candidate << "\"";
  }
}

TEST(ExtractKeywords, FilterKeepsEverythingElse) {
  static const char* const kept[] = {
      "example.com", "www.name", "https", "http2", "comm", "xcom", "wwww", "a", "cm", ".com", "s",
  };
  for (const char* candidate : kept) {
    TextArray keywords;
    ExtractKeywords(Link(candidate), keywords);
    EXPECT_EQ(keywords, TextArray{candidate}) << "candidate \"" << candidate << "\"";
  }
}

TEST(ExtractKeywords, AHostThatBreaksThePatternGivesNoKeywords) {
  TextArray keywords = {"left over"};
  ExtractKeywords("<a href=\"http://key(word/seo/\">", keywords, "key(word");
  EXPECT_TRUE(keywords.empty());
}

TEST(CountRankPages, MarkersMinusOne) {
  static const struct {
    const char* name;
    Text page;
    int pages;
  } cases[] = {
      {"empty page", "", -1},
      {"no marker", Link("seo"), -1},
      {"one marker", kMarker, 0},
      {"three markers", kMarker + kMarker + "\r\n" + kMarker, 2},
      {"capital marker", "<a href=\"/baidu/a.com/2/POSITION/\">", 0},
      {"marker not closed", "<a href=\"/baidu/a.com/2/position/\" >", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountRankPages(c.page), c.pages);
  }
  Text twelve;
  for (int i = 0; i < 12; ++i) twelve += kMarker;
  EXPECT_EQ(CountRankPages(twelve), 11);
}

// A ranking page's worth of keyword links, followed by `unclosed` keyword
// links whose suffix never comes: the page an attacker or a broken service
// could send.
Text AdversarialPage(int links, int unclosed) {
  Text page = "<html><body><ul>\r\n";
  for (int i = 0; i < links; ++i) {
    page += "<li>" + Link(kZhong + std::to_string(i) + kWen) + "k</a></li>\r\n";
  }
  for (int i = 0; i < unclosed; ++i) page += "<a href=\"http://keyword.example.com/k";
  return page;
}

// A page read the plain way: Boost's own search, with its default traits,
// over the whole page, tried at every byte; each match's text with the link
// prefix and suffix removed by ReplaceText and the five FindText calls of
// the filter; the markers counted the same way.
struct PlainReading {
  TextArray keywords;
  int pages = -1;
};

PlainReading ReadPlainly(const Text& page, const Text& host = "keyword.example.com") {
  const boost::regex link("http://" + host + "/(.*?)/\">",
                          boost::regex::perl | boost::regex::icase);
  const boost::regex marker("/position/\">", boost::regex::perl | boost::regex::icase);
  PlainReading reading;
  for (boost::sregex_iterator it(page.begin(), page.end(), link), last; it != last; ++it) {
    const Text candidate =
        ReplaceText(ReplaceText(it->str(), "http://" + host + "/", "", 1, -1, false), "/\">", "");
    bool dropped = false;
    for (const Text filterText : {"com", ".cn", ".net", "www.", "http"}) {
      dropped = dropped || FindText(filterText, candidate, 1, true) != -1;
    }
    if (!dropped) reading.keywords.push_back(candidate);
  }
  for (boost::sregex_iterator it(page.begin(), page.end(), marker), last; it != last; ++it) {
    ++reading.pages;
  }
  return reading;
}

TEST(ExtractKeywords, UnclosedLinksAtTheEndGiveThePlainSearchResult) {
  const Text small = AdversarialPage(500, 300);
  TextArray keywords;
  ExtractKeywords(small, keywords);
  ASSERT_EQ(keywords.size(), 500u);
  EXPECT_EQ(keywords, ReadPlainly(small).keywords);

  // 1 MB ending in 20,000 unclosed links: the plain search would end in
  // Boost's complexity error after the 20,000 quadratic scans.
  const Text large = AdversarialPage(6000, 20000);
  ASSERT_GT(large.size(), 1000000u);
  ExtractKeywords(large, keywords);
  EXPECT_EQ(keywords, ReadPlainly(AdversarialPage(6000, 0)).keywords);
}

// Pages put together at random from the pieces where skipping to the
// places a link can start, and stopping at the last link suffix, could part
// from a plain search: links in any case, hosts whose dots stand for other
// bytes, other hosts, links never closed or closed far away, link prefixes
// inside a link, markers inside links, bytes 0x80-0xFF right before the
// 'h', scheme fragments, and candidates the filter drops.
Text RandomPage(std::mt19937& random) {
  static const Text kPieces[] = {
      "<a href=\"http://keyword.example.com/seo/\">",
      "<a href=\"HTTP://KEYWORD.EXAMPLE.COM/Seo/\">",
      "<a href=\"hTtP://keyword.Example.com/" + kZhong + kWen + "/\">",
      "http://keyword-example_com/x/\">",
      "http://keyword" + kZhong + "example.com/y/\">",
      "http://rank.example.com/baidu/a.com/",
      "http://kw.example.com:8080/z/\">",
      "<a href=\"http://keyword.example.com/",
      "<a href=\"http://keyword.example.com/open\" title=\"t\">",
      "http://keyword.example.com/http://keyword.example.com/",
      "http://keyword.example.com/baidu/a.com/2/position/\">",
      "/position/\">",
      "/POSITION/\">",
      "/\">",
      "\xB0http://keyword.example.com/gbk/\">",
      "\xB0h",
      "ttp://",
      "http:/",
      "http://",
      "htt",
      "com",
      "WWW.",
      kZhong,
      kEuroOuYuan,
      "\r\n",
      "<td>",
  };
  Text page;
  for (int pieces = random() % 40; pieces > 0; --pieces)
    page += kPieces[random() % std::size(kPieces)];
  return page;
}

TEST(RankingPage, RandomPagesReadAsAPlainSearchReadsThem) {
  // The first hosts are plain (dots and a port); the last two hold pattern
  // characters, which change where a match may begin and end.
  static const Text kHosts[] = {"keyword.example.com", "kw.example.com:8080",
                                "keyword.example.com|rank", "key*word.example.com"};
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    const Text page = RandomPage(random);
    const Text& host = kHosts[round % std::size(kHosts)];
    SCOPED_TRACE(testing::PrintToString(page) + " host " + host);
    const PlainReading expected = ReadPlainly(page, host);
    TextArray keywords;
    ExtractKeywords(page, keywords, host);
    ASSERT_EQ(keywords, expected.keywords);
    ASSERT_EQ(CountRankPages(page), expected.pages);
  }
}

}  // namespace
