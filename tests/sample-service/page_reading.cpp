/*
 * Reads ranking pages on the test side: it converts UTF-8 to GBK through the program's
 * ConvertEncoding, scans markup literally for keyword links, and counts a domain walk.
 * HarvestDomain drives the program's WalkDomain with a fetch wrapper and a result callback. The
 * wrapper counts each page requested and the link candidates in its body. The callback adds up the
 * keywords the walk keeps for each page.
 */
#include "tests/sample-service/page_reading.h"

#include "harvest/domain_walk.h"
#include "text/ascii_case.h"

namespace {

std::string RemoveAllIgnoringCase(std::string text, std::string_view part) {
  // The search starts over from the beginning after each erase, so a prefix that forms when the
  // text on both sides of a removed one joins is removed too.
  for (std::size_t at; (at = FindIgnoringAsciiCase(text, part)) != std::string::npos;)
    text.erase(at, part.size());
  return text;
}

std::string LinkPrefix() { return std::string("http://") + KeywordHost + "/"; }

}  // namespace

std::optional<Text> ToGbk(std::string_view utf8) {
  bool converted = false;
  const ByteSet gbk =
      ConvertEncoding(ByteSet(utf8.begin(), utf8.end()), "UTF-8", "GBK", &converted);
  if (!converted) return std::nullopt;
  return BytesToText(gbk);
}

std::vector<std::string> LinkCandidates(std::string_view page) {
  const std::string prefix = LinkPrefix();
  std::vector<std::string> candidates;
  for (std::size_t at = 0;;) {
    const std::size_t start = FindIgnoringAsciiCase(page, prefix, at);
    if (start == std::string_view::npos) return candidates;
    const std::size_t end = page.find("/\">", start + prefix.size());
    if (end == std::string_view::npos) return candidates;
    candidates.push_back(RemoveAllIgnoringCase(
        std::string(page.substr(start + prefix.size(), end - start - prefix.size())), prefix));
    // This skips the three bytes of /"> so that the next search begins after this candidate's end.
    at = end + 3;
  }
}

DomainHarvest HarvestDomain(const std::string& domain,
                            const std::function<std::string(const std::string& url)>& fetch) {
  DomainHarvest harvest;
  const PageFetch countingFetch = [&](const PageRequest& request) {
    const std::string body = fetch(request.address);
    ++harvest.pages;
    harvest.links += static_cast<int>(LinkCandidates(body).size());
    // Every body is handed to the walk with status 200, including the empty body the caller's
    // fetch gives on failure.
    return WebResponse{ByteSet(body.begin(), body.end()), 200, {}};
  };
  RankingPageReader reader;
  WalkDomain(domain, ServiceHosts{}, reader, countingFetch, [&harvest](PageResult&& page) {
    harvest.kept += static_cast<int>(page.keywords.size());
  });
  return harvest;
}
