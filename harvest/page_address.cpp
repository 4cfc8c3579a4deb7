#include "harvest/page_address.h"

namespace {

Text FirstPageAddress(const Text& rankHost, const Text& domain) {
  return ConcatText(Text("http://"), rankHost, Text("/baidu/"), domain, Text("/"));
}

}  // namespace

Text RankPageAddress(const Text& rankHost, const Text& domain, int page) {
  if (page <= 1) return FirstPageAddress(rankHost, domain);
  return PagerLinkAddress(rankHost, domain, page);
}

Text PagerLinkAddress(const Text& rankHost, const Text& domain, int n) {
  return ConcatText(FirstPageAddress(rankHost, domain), NumberToText(n), Text("/position/"));
}
