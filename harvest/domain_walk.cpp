#include "harvest/domain_walk.h"

#include <algorithm>
#include <utility>

#include "harvest/page_address.h"

namespace {

// Fetches and reads page `page` of domain and hands it on; read as a first
// page, gives the walk's last page.
int WalkPage(const Text& domain, int page, const ServiceHosts& hosts, RankingPageReader& reader,
             const PageFetch& fetch, const PageSink& onPage) {
  PageRequest request{domain, page, RankPageAddress(hosts.rankHost, domain, page)};
  const WebResponse response = fetch(request);
  PageResult result = reader.Read(std::move(request), response);
  const int lastPage = LastPageOfWalk(result);
  onPage(std::move(result));
  return lastPage;
}

}  // namespace

int LastPageOfWalk(const PageResult& firstPage) { return 1 + std::max(0, firstPage.furtherPages); }

void WalkDomain(const Text& domain, const ServiceHosts& hosts, RankingPageReader& reader,
                const PageFetch& fetch, const PageSink& onPage) {
  const int lastPage = WalkPage(domain, 1, hosts, reader, fetch, onPage);
  for (int page = 2; page <= lastPage; ++page) {
    WalkPage(domain, page, hosts, reader, fetch, onPage);
  }
}
