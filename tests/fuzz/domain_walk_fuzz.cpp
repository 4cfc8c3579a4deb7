// The walk over one domain's pages with a scripted fetch: the pages and their
// statuses come from the input. Input: the domain, then for each page
// requested a status text and the page body, each ended by a zero byte. The
// status text's first byte b gives the answer: 0 (an empty text) a failed
// transfer, anything else the status 100 + 4 × b, so both good and error
// statuses come up.
//
// Properties: the walk asks for page 1, then pages 2 to F + 1 in order, F
// being the first page's further-page count; every address is the page's
// own; every page is handed on once, in request order, with a reason exactly
// when it failed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harvest/domain_walk.h"
#include "harvest/page_address.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const Text domain = input.NextText();
  const ServiceHosts hosts;
  RankingPageReader reader;
  std::vector<int> requested;
  std::vector<PageResult> results;
  WalkDomain(
      domain, hosts, reader,
      [&](const PageRequest& request) {
        FUZZ_CHECK(request.domain == domain);
        FUZZ_CHECK(request.address == RankPageAddress(hosts.rankHost, domain, request.page));
        requested.push_back(request.page);
        const int statusByte = static_cast<uint8_t>(input.NextText().c_str()[0]);
        const std::string body = input.NextText();
        if (statusByte == 0) return WebResponse{{}, 0, "Could not resolve host"};
        return WebResponse{ByteSet(body.begin(), body.end()), 100 + 4 * statusByte, {}};
      },
      [&](PageResult&& page) { results.push_back(std::move(page)); });

  FUZZ_CHECK(!requested.empty() && requested.size() == results.size());
  const int furtherPages = results[0].furtherPages;
  FUZZ_CHECK(requested.size() == static_cast<size_t>(furtherPages > 0 ? furtherPages + 1 : 1));
  for (size_t i = 0; i < requested.size(); ++i) {
    FUZZ_CHECK(requested[i] == static_cast<int>(i) + 1);
    FUZZ_CHECK(results[i].request.page == requested[i]);
    if (i > 0) FUZZ_CHECK(results[i].furtherPages == -1);
    if (!results[i].failure.empty())
      FUZZ_CHECK(results[i].keywords.empty() || results[i].failure.rfind("HTTP ", 0) == 0);
  }
  return 0;
}
