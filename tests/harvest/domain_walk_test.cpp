// The walk over a domain's pages, driven by a scripted fetch: no window and no
// server. Each script maps an address to the response the service would give.
#include "harvest/domain_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harvest/page_address.h"

namespace {

const Text kPager = "<a href=\"http://rank.example.com/baidu/d/2/position/\">";

Text KeywordLink(const Text& keyword) {
  return "<a href=\"http://keyword.example.com/" + keyword + "/\">";
}

// A page body (UTF-8; ASCII here) with the given keywords and pager markers.
ByteSet Page(const std::vector<Text>& keywords, int markers) {
  Text html;
  for (const Text& k : keywords) html += KeywordLink(k);
  for (int i = 0; i < markers; ++i) html += kPager;
  return ByteSet(html.begin(), html.end());
}

WebResponse Ok(ByteSet body) { return WebResponse{std::move(body), 200, {}}; }

struct Walked {
  std::vector<Text> requested;    // addresses, in order
  std::vector<PageResult> pages;  // results, in order
};

// Walks `domain` over the scripted responses; an address missing from the
// script fails the transfer like an unreachable host.
Walked Walk(const Text& domain, const std::map<Text, WebResponse>& script,
            const ServiceHosts& hosts = {}) {
  Walked walked;
  RankingPageReader reader(hosts.keywordHost);
  WalkDomain(
      domain, hosts, reader,
      [&](const PageRequest& request) {
        walked.requested.push_back(request.address);
        const auto it = script.find(request.address);
        return it != script.end() ? it->second : WebResponse{{}, 0, "Could not resolve host"};
      },
      [&](PageResult&& page) { walked.pages.push_back(std::move(page)); });
  return walked;
}

Text Address(const Text& domain, int page) { return RankPageAddress(RankHost, domain, page); }

TEST(DomainWalk, FurtherPagesFollowTheFirstPagesMarkers) {
  static const struct {
    const char* name;
    int markers;
    int pagesRequested;
  } cases[] = {
      {"no marker", 0, 1},
      {"one marker: the page itself", 1, 1},
      {"three markers", 3, 3},
      {"twelve markers", 12, 12},
  };
  for (const auto& c : cases) {
    std::map<Text, WebResponse> script{{Address("d", 1), Ok(Page({"k1"}, c.markers))}};
    for (int page = 2; page <= c.pagesRequested; ++page) {
      script[Address("d", page)] = Ok(Page({"p" + std::to_string(page)}, 0));
    }
    const Walked walked = Walk("d", script);
    ASSERT_EQ(walked.requested.size(), static_cast<size_t>(c.pagesRequested)) << c.name;
    // The rule the batch command's scheduler asks for gives the same pages.
    EXPECT_EQ(LastPageOfWalk(walked.pages[0]), c.pagesRequested) << c.name;
    for (int page = 1; page <= c.pagesRequested; ++page) {
      EXPECT_EQ(walked.requested[page - 1], Address("d", page)) << c.name;
      EXPECT_EQ(walked.pages[page - 1].request.page, page) << c.name;
      EXPECT_EQ(walked.pages[page - 1].request.domain, "d") << c.name;
    }
  }
}

TEST(DomainWalk, AddressesAreThoseOfTheRankingService) {
  const Walked walked = Walk("a b\r", {{Address("a b\r", 1), Ok(Page({}, 2))}});
  const std::vector<Text> expected = {"http://rank.example.com/baidu/a b\r/",
                                      "http://rank.example.com/baidu/a b\r/2/position/"};
  EXPECT_EQ(walked.requested, expected);
  EXPECT_EQ(RankPageAddress("h:81", "x.cn", 10), "http://h:81/baidu/x.cn/10/position/");
  EXPECT_EQ(PagerLinkAddress("h", "x.cn", 1), "http://h/baidu/x.cn/1/position/");
}

TEST(DomainWalk, MarkersOnFurtherPagesAreIgnored) {
  const Walked walked =
      Walk("d", {{Address("d", 1), Ok(Page({"a"}, 2))}, {Address("d", 2), Ok(Page({"b"}, 9))}});
  EXPECT_EQ(walked.requested.size(), 2u);
  EXPECT_EQ(walked.pages[1].furtherPages, -1);
}

TEST(DomainWalk, KeywordsComeInPageOrderWithDuplicates) {
  const Walked walked = Walk("d", {{Address("d", 1), Ok(Page({"x", "com", "y", "x"}, 2))},
                                   {Address("d", 2), Ok(Page({"x"}, 0))}});
  ASSERT_EQ(walked.pages.size(), 2u);
  EXPECT_EQ(walked.pages[0].keywords, (TextArray{"x", "y", "x"}));
  EXPECT_EQ(walked.pages[1].keywords, (TextArray{"x"}));
}

TEST(DomainWalk, EachFailureIsReportedWithItsReason) {
  const Text pageWithPager = "<a href=\"http://keyword.example.com/k/\">" + kPager + kPager;
  ByteSet badUtf8(pageWithPager.begin(), pageWithPager.end());
  badUtf8.push_back(0xFF);
  const Text emoji = pageWithPager + "\xF0\x9F\x98\x80";
  static const struct {
    const char* name;
    WebResponse first;
    std::string failure;
    size_t requests;  // a first page that gives nothing has no pager
    size_t keywords;
  } cases[] = {
      {"transfer failed", {{}, 0, "Timeout was reached"}, "Timeout was reached", 1, 0},
      {"error status, body still read", {Page({"k"}, 2), 500, {}}, "HTTP 500", 2, 1},
      {"not found", {{}, 404, {}}, "HTTP 404", 1, 0},
      {"not UTF-8", {badUtf8, 200, {}}, "not UTF-8", 1, 0},
      {"no GBK form", {ByteSet(emoji.begin(), emoji.end()), 200, {}}, "no GBK form", 1, 0},
      {"empty body is no failure", {{}, 200, {}}, "", 1, 0},
  };
  for (const auto& c : cases) {
    const Walked walked =
        Walk("d", {{Address("d", 1), c.first}, {Address("d", 2), Ok(Page({}, 0))}});
    ASSERT_EQ(walked.requested.size(), c.requests) << c.name;
    EXPECT_EQ(LastPageOfWalk(walked.pages[0]), static_cast<int>(c.requests)) << c.name;
    EXPECT_EQ(walked.pages[0].failure, c.failure) << c.name;
    EXPECT_EQ(walked.pages[0].keywords.size(), c.keywords) << c.name;
  }
}

TEST(DomainWalk, AFailedFurtherPageDoesNotStopTheWalk) {
  const Walked walked =
      Walk("d", {{Address("d", 1), Ok(Page({"a"}, 3))}, {Address("d", 3), Ok(Page({"seo"}, 0))}});
  ASSERT_EQ(walked.pages.size(), 3u);
  EXPECT_EQ(walked.pages[1].failure, "Could not resolve host");
  EXPECT_EQ(walked.pages[2].keywords, (TextArray{"seo"}));
}

TEST(DomainWalk, OtherHostsGoIntoAddressesAndTheLinkPattern) {
  const ServiceHosts hosts{"127.0.0.1:8080", "kw.test"};
  const Text html = "<a href=\"http://kw.test/mine/\"><a href=\"http://keyword.example.com/no/\">";
  const Walked walked =
      Walk("d", {{"http://127.0.0.1:8080/baidu/d/", Ok(ByteSet(html.begin(), html.end()))}}, hosts);
  ASSERT_EQ(walked.pages.size(), 1u);
  EXPECT_EQ(walked.pages[0].keywords, (TextArray{"mine"}));
}

}  // namespace
