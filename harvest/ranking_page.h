// Parsing of one ranking page (GBK text): the keywords of its keyword links
// and the number of further pages its pager announces.
#ifndef RUZIDUZ_HARVEST_RANKING_PAGE_H_
#define RUZIDUZ_HARVEST_RANKING_PAGE_H_

#include "harvest/service_hosts.h"
#include "text/text.h"

// Empties keywords, then appends the keyword of every keyword link to
// keywordHost in page order, duplicates kept; a page without links leaves it
// empty. The host goes into the link pattern unescaped: its dots match any
// byte, and a host that makes the pattern invalid gives no keywords.
void ExtractKeywords(const Text& pageText, TextArray& keywords,
                     const Text& keywordHost = KeywordHost);

// Number of pager links (`/position/">`, any case) minus one: -1 for a page
// without any, the empty page included.
int CountRankPages(const Text& pageText);

#endif  // RUZIDUZ_HARVEST_RANKING_PAGE_H_
