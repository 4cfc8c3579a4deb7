#include "harvest/domain_walk.h"

#include <utility>

#include "harvest/page_address.h"

namespace {

// Fetches and reads page `page` of domain, hands it on and gives its
// further-page count.
int WalkPage(const Text& domain, int page, const ServiceHosts& hosts, RankingPageReader& reader,
             const PageFetch& fetch, const PageSink& onPage) {
  PageRequest request{domain, page, RankPageAddress(hosts.rankHost, domain, page)};
  const WebResponse response = fetch(request);
  PageResult result = reader.Read(std::move(request), response);
  const int furtherPages = result.furtherPages;
  onPage(std::move(result));
  return furtherPages;
}

}  // namespace

void WalkDomain(const Text& domain, const ServiceHosts& hosts, RankingPageReader& reader,
                const PageFetch& fetch, const PageSink& onPage) {
  const int furtherPages = WalkPage(domain, 1, hosts, reader, fetch, onPage);
  for (int page = 2; page <= furtherPages + 1; ++page) {
    WalkPage(domain, page, hosts, reader, fetch, onPage);
  }
}
