#include "harvest/shown_keywords.h"

#include "text/unicode_text.h"

namespace {

// CR LF, CR and LF each become one LF.
std::string OneLineBreakForm(std::string text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
      continue;
    }
    result += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return result;
}

}  // namespace

std::vector<std::string> ShownKeywords(const TextArray& keywords) {
  // A page's keywords are converted in one go, joined by zero bytes: no
  // keyword holds one, both encodings write it as itself, and a character
  // never spans it, so each keyword comes out as it would alone.
  Text joined;
  for (const Text& keyword : keywords) joined += keyword + '\0';
  const std::string utf8 = ShownUtf8(joined);
  std::vector<std::string> shown;
  shown.reserve(keywords.size());
  std::size_t start = 0;
  for (std::size_t end = utf8.find('\0'); end != std::string::npos;
       start = end + 1, end = utf8.find('\0', start)) {
    shown.push_back(OneLineBreakForm(utf8.substr(start, end - start)));
  }
  return shown;
}
