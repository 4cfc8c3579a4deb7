// Reading one ranking page's response: its body converted from UTF-8 to GBK,
// the keywords of its keyword links, the number of further pages its pager
// announces, and, when the page gave nothing, why.
//
// A reader keeps its page text from one page to the next, so a caller that
// reads many pages should keep one reader. Not thread-safe: one
// reader per thread.
#ifndef RUZIDUZ_HARVEST_PAGE_READER_H_
#define RUZIDUZ_HARVEST_PAGE_READER_H_

#include <string>

#include "harvest/service_hosts.h"
#include "text/text.h"
#include "web/web_response.h"

// Which page of which domain, at which address.
struct PageRequest {
  Text domain;  // the domain line as typed
  int page = 1;
  Text address;
};

struct PageResult {
  PageRequest request;
  // The page's keywords in page order, duplicates kept.
  TextArray keywords;
  // CountRankPages of a first page (-1: no pager); -1 for further pages,
  // whose pagers are not looked at.
  int furtherPages = -1;
  // Empty when the page was fetched and read. Otherwise why not: libcurl's
  // reason for a failed transfer, "HTTP N" for a status of 400 or more (the
  // body is still read, as an error page may carry links), "not UTF-8" or
  // "no GBK form" for a body that does not convert (it then gives nothing).
  std::string failure;
  // How many requests the page took, retries included.
  int tries = 1;
};

class RankingPageReader {
 public:
  explicit RankingPageReader(Text keywordHost = KeywordHost);

  // Reads response as the page request asks for. A failed transfer, an
  // empty body or a body that does not convert gives no keywords and a
  // furtherPages of -1.
  PageResult Read(PageRequest request, const WebResponse& response);

 private:
  Text keywordHost_;
  Text pageText_;  // the page converted to GBK; its storage serves every page
};

#endif  // RUZIDUZ_HARVEST_PAGE_READER_H_
