#include "harvest/ranking_page.h"

#include <boost/regex.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "text/ascii_case.h"

// A ranking page lists each keyword in a link to the keyword host, and its
// pager links end in "/position/":
//
//   <a href="http://keyword.example.com/KEYWORD/">KEYWORD</a>
//   <a href="http://rank.example.com/baidu/DOMAIN/2/position/">2</a>
//
// Both expressions are matched on the page's GBK bytes, ignoring ASCII case.

namespace {

constexpr size_t kNone = std::string_view::npos;
const char kLinkStart[] = "http://";
const char kLinkSuffix[] = "/\">";
const char kPageLinkMarker[] = "/position/\">";

// Regex traits that fold the ASCII letters alone, as the rest of the program
// does, without asking the locale: Boost's default traits call the global
// locale's virtual tolower for every byte they compare, a good part of the
// search time on a page.
struct AsciiCaseTraits : boost::regex_traits<char> {
  char translate(char c, bool icase) const { return icase ? FoldAsciiLower(c) : c; }
  char translate_nocase(char c) const { return FoldAsciiLower(c); }
  char tolower(char c) const { return FoldAsciiLower(c); }
};
using PageRegex = boost::basic_regex<char, AsciiCaseTraits>;
using PageMatch = boost::sub_match<Text::const_iterator>;

// An expression that does not compile is empty, with a non-zero status().
PageRegex CompileIgnoringCase(const std::string& pattern) {
  return PageRegex(pattern, boost::regex::perl | boost::regex::icase | boost::regex::no_except);
}

// Whether the host, which goes into the keyword link pattern unescaped,
// leaves the pattern's shape as it is: true when the host holds only bytes
// that Perl syntax reads as themselves, and dots, each matching one byte.
// Then every match begins with "http://" and ends with the link suffix.
// Any other character may change that: a '|' splits the pattern into
// alternatives, a leading '*' or '?' applies to the scheme's last slash.
bool IsPlainHost(std::string_view host) {
  for (const char c : host) {
    const bool plain = IsAsciiLetterOrDigit(c) || c == '.' || c == '-' || c == '_' || c == ':';
    if (!plain) return false;
  }
  return true;
}

// Calls onMatch with every leftmost, non-overlapping match of expression in
// the first `end` bytes of text, in order. `.` matches any byte, CR and LF
// included (the Perl default). When Boost gives up on a search (its
// complexity or memory bound), the matches before it stand.
//
// When every match begins with matchStart (non-empty, ASCII case ignored),
// a literal search (memchr underneath) finds the places where it stands and
// Boost tries a match at those places only (match_continuous), never at the
// bytes between, which it would otherwise try one by one. The places are
// tried left to right, each from the end of the last match on, so the
// matches are those of a plain search: the leftmost one, then the leftmost
// one after it. Each try sees the text from its first byte (Boost's base
// argument) and runs to `end`, as a plain search would. With an empty
// matchStart Boost searches the text itself, one matcher from match to match.
// match_nosubs: only the whole match is used.
template <class OnMatch>
void ForEachMatch(const PageRegex& expression, std::string_view matchStart, const Text& text,
                  size_t end, OnMatch onMatch) {
  const auto first = text.begin();
  try {
    if (matchStart.empty()) {
      boost::regex_grep(
          [&](const boost::match_results<Text::const_iterator>& match) {
            onMatch(match[0]);
            return true;
          },
          first, first + end, expression, boost::match_nosubs);
      return;
    }
    const std::string_view searched(text.data(), end);
    boost::match_results<Text::const_iterator> match;
    for (size_t at = FindIgnoringAsciiCase(searched, matchStart); at != kNone;) {
      const bool found = boost::regex_search(first + at, first + end, match, expression,
                                             boost::match_continuous | boost::match_nosubs, first);
      if (found) onMatch(match[0]);
      // A match is never empty: it begins with matchStart.
      at = FindIgnoringAsciiCase(searched, matchStart,
                                 found ? static_cast<size_t>(match[0].second - first) : at + 1);
    }
  } catch (const std::runtime_error&) {
    // boost::regex_error is a runtime_error: nothing more is found.
  }
}

// A candidate is dropped when it is empty or, ignoring ASCII case, a piece
// of one of these texts: FindText searches for the candidate INSIDE each of
// them, and an empty needle is found in any non-empty text.
bool IsFilteredOut(const Text& candidate) {
  static const Text kFilterTexts[] = {"com", ".cn", ".net", "www.", "http"};
  for (const Text& filterText : kFilterTexts) {
    // Most candidates are longer than every filter text, so none can be a
    // piece of one: no search needed.
    if (candidate.size() <= filterText.size() && FindText(filterText, candidate, 1, true) != -1) {
      return true;
    }
  }
  return false;
}

}  // namespace

void ExtractKeywords(const Text& pageText, TextArray& keywords, const Text& keywordHost) {
  keywords.clear();
  // The host goes into the pattern unescaped, so each of its dots matches
  // any byte; the prefix removal below only strips the host spelled exactly.
  const std::string& host = keywordHost;
  const PageRegex keywordLink = CompileIgnoringCase(kLinkStart + host + "/(.*?)/\">");
  if (keywordLink.status() != 0) return;  // a host like "a(b" breaks the pattern
  const Text linkPrefix = kLinkStart + host + "/";

  // With a plain host every match ends in the link suffix, so none can end
  // past the last suffix of the page. Searching only up to there gives the
  // same matches and spares the lazy repeat from running to the end of the
  // page from every unclosed link after it, which is quadratic (thousands
  // of them would freeze the window, then end in Boost's complexity error).
  // Every match also begins with "http://", so only the places where it
  // stands are tried. Another host is searched for in the whole page.
  const bool plainHost = IsPlainHost(host);
  size_t searchEnd = pageText.size();
  if (plainHost) {
    const size_t lastSuffix = std::string_view(pageText).rfind(kLinkSuffix);
    if (lastSuffix == kNone) return;
    searchEnd = lastSuffix + (sizeof kLinkSuffix - 1);
  }

  Text link;  // one buffer for every match's text
  ForEachMatch(keywordLink, plainHost ? kLinkStart : "", pageText, searchEnd,
               [&](const PageMatch& match) {
                 link.assign(match.first, match.second);
                 Text candidate = ReplaceText(ReplaceText(link, linkPrefix, "", 1, -1, false),
                                              kLinkSuffix, "", 1, -1, false);
                 if (!IsFilteredOut(candidate)) keywords.push_back(std::move(candidate));
               });
}

int CountRankPages(const Text& pageText) {
  const PageRegex pageLink = CompileIgnoringCase(kPageLinkMarker);
  int markers = 0;
  // The marker has no special characters: every match is the marker itself.
  ForEachMatch(pageLink, kPageLinkMarker, pageText, pageText.size(),
               [&](const PageMatch&) { ++markers; });
  return markers - 1;
}
