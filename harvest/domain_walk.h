// The walk over one domain's ranking pages, with no window in it: the first
// page, then pages 2 to F + 1, F being the first page's further-page count.
// Pager links on further pages are not looked at, so a service cannot lead
// the walk on for ever.
//
// The walk reaches the network only through the fetch it is given, and hands
// each page to its caller as soon as the page is read, before the next
// request. One request at a time, in page order.
#ifndef RUZIDUZ_HARVEST_DOMAIN_WALK_H_
#define RUZIDUZ_HARVEST_DOMAIN_WALK_H_

#include <functional>

#include "harvest/page_reader.h"
#include "harvest/service_hosts.h"

// Requests one page and gives what came back; a failed request gives a
// response with its failure set (or, for a caller that cannot tell why, an
// empty body).
using PageFetch = std::function<WebResponse(const PageRequest& request)>;
// Receives each page's result.
using PageSink = std::function<void(PageResult&& page)>;

// The walk's rule for what follows a first page: pages 2 to the page this
// gives. A first page that announced no further page, or gave nothing
// (failed, empty or unconvertible, so no pager), gives 1: nothing follows.
// Whoever walks a domain, one page at a time or many at once, asks this.
int LastPageOfWalk(const PageResult& firstPage);

// Walks domain on hosts.rankHost. A first page that gives nothing (failed,
// empty or unconvertible) has no pager, so no further page is requested.
void WalkDomain(const Text& domain, const ServiceHosts& hosts, RankingPageReader& reader,
                const PageFetch& fetch, const PageSink& onPage);

#endif  // RUZIDUZ_HARVEST_DOMAIN_WALK_H_
