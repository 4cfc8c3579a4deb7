// Addresses of a domain's ranking pages. The domain is a line of the domain
// list exactly as typed: no trimming and no escaping here (the request layer
// percent-encodes what cannot stand in an address).
//
//   first page:        http://RANKHOST/baidu/DOMAIN/
//   further page n:    http://RANKHOST/baidu/DOMAIN/n/position/   (n = 2, 3, ...)
//
// n is written in plain decimal digits. Every program, test and benchmark
// that needs such an address builds it here.
#ifndef RUZIDUZ_HARVEST_PAGE_ADDRESS_H_
#define RUZIDUZ_HARVEST_PAGE_ADDRESS_H_

#include "text/text.h"

// Address of page `page` of domain: the first-page form for page 1 (and
// below), the further-page form for 2 and up.
Text RankPageAddress(const Text& rankHost, const Text& domain, int page);

// The further-page form for any n, 1 included: the form of the links in a
// ranking page's pager, which lists the first page as /1/position/ too.
Text PagerLinkAddress(const Text& rankHost, const Text& domain, int n);

#endif  // RUZIDUZ_HARVEST_PAGE_ADDRESS_H_
