#include "harvest/page_reader.h"

#include <utility>

#include "harvest/ranking_page.h"

namespace {

// Tells apart the two ways a body can fail to convert: bytes that are not
// UTF-8 at all, and UTF-8 holding a character GBK has no form for.
std::string ConversionFailure(const ByteSet& body) {
  bool isUtf8 = false;
  ConvertEncoding(body, "UTF-8", "UTF-32LE", &isUtf8);
  return isUtf8 ? "no GBK form" : "not UTF-8";
}

}  // namespace

RankingPageReader::RankingPageReader(Text keywordHost) : keywordHost_(std::move(keywordHost)) {}

PageResult RankingPageReader::Read(PageRequest request, const WebResponse& response) {
  PageResult result{std::move(request), {}, -1, {}, response.tries};
  if (!response.failure.empty()) {
    result.failure = response.failure;
    return result;
  }
  if (response.status >= 400) result.failure = "HTTP " + std::to_string(response.status);

  // Straight into the text the reader keeps: a fresh page-sized buffer for
  // every page would cost thousands of page faults each time.
  if (!ConvertEncodingToText(response.body, "UTF-8", "GBK", pageText_)) {
    if (result.failure.empty()) result.failure = ConversionFailure(response.body);
    return result;
  }
  ExtractKeywords(pageText_, result.keywords, keywordHost_);
  if (result.request.page == 1) result.furtherPages = CountRankPages(pageText_);
  return result;
}
