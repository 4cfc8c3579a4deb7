// The service's own host names and page addresses. They are written here,
// not taken from the program's engine (harvest/), so that the service stands
// apart from the client it serves: a fault in the program's addresses shows
// as a mismatch against these in the tests instead of being mirrored by the
// service. The service reads the addresses it is sent in route.h.
//
//   first page:     http://rank.example.com/baidu/DOMAIN/
//   page n:         http://rank.example.com/baidu/DOMAIN/n/position/
//
// Pure functions; safe to call from any thread.
#ifndef RUZIDUZ_TOOLS_SAMPLE_SERVICE_SERVICE_ADDRESSES_H_
#define RUZIDUZ_TOOLS_SAMPLE_SERVICE_SERVICE_ADDRESSES_H_

#include <string>
#include <string_view>

// The hosts the service answers for: ranking pages, and the keyword pages
// they link to.
inline constexpr char kServiceRankHost[] = "rank.example.com";
inline constexpr char kServiceKeywordHost[] = "keyword.example.com";

// Address of page `page` of domain (taken as written): the first-page form
// for 1 and below, the /N/position/ form from 2 up.
std::string RankPageUrl(std::string_view domain, int page);

// The /N/position/ form for any n, 1 included, as the pager links are
// written.
std::string PagerLinkUrl(std::string_view domain, int n);

#endif  // RUZIDUZ_TOOLS_SAMPLE_SERVICE_SERVICE_ADDRESSES_H_
