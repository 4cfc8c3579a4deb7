// The ranking-page parser over arbitrary pages: the input up to its first
// zero byte, as the program's page text is.
//
// ExtractKeywords searches only up to the page's last link suffix, since no
// match can end after it. The property: on pages up to 4 KB the keywords are
// those of a plain search over the whole page with the same pattern,
// prefix and suffix removal and filter, wherever that search finishes. The
// pager count is the number of pager markers, found without a regex, less one.
#include <boost/regex.hpp>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "harvest/ranking_page.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr size_t kComparedPageSize = 4096;

Text Fold(Text text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The empty text, and any piece of these texts ignoring ASCII case, is not a
// keyword.
bool IsFilteredOut(const Text& candidate) {
  for (const char* filterText : {"com", ".cn", ".net", "www.", "http"}) {
    if (Text(filterText).find(Fold(candidate)) != Text::npos) return true;
  }
  return false;
}

TextArray PlainSearch(const Text& page) {
  const boost::regex pattern("http://keyword.example.com/(.*?)/\">",
                             boost::regex::perl | boost::regex::icase);
  TextArray keywords;
  try {
    for (boost::sregex_iterator it(page.begin(), page.end(), pattern), last; it != last; ++it) {
      const Text candidate =
          ReplaceText(ReplaceText(it->str(), "http://keyword.example.com/", ""), "/\">", "");
      if (!IsFilteredOut(candidate)) keywords.push_back(candidate);
    }
  } catch (const std::runtime_error&) {
    // Boost gave up (its complexity bound): the matches before stand.
  }
  return keywords;
}

int CountMarkers(const Text& page) {
  const Text folded = Fold(page);
  int markers = 0;
  for (size_t p = 0; (p = folded.find("/position/\">", p)) != Text::npos; ++p) ++markers;
  return markers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const Text page = input.NextText();
  TextArray keywords = {"left over"};
  ExtractKeywords(page, keywords);
  if (page.size() <= kComparedPageSize) FUZZ_CHECK(keywords == PlainSearch(page));
  FUZZ_CHECK(CountRankPages(page) == CountMarkers(page) - 1);
  return 0;
}
