#include "harvest/shown_keywords.h"

#include "text/unicode_text.h"

namespace {

// CR LF, CR and LF each become one LF.
std::string OneLineBreakForm(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return std::string(text);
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

std::string PackKeywords(const TextArray& keywords) {
  std::string packed;
  for (const Text& keyword : keywords) {
    packed += keyword;
    packed += '\0';
  }
  return packed;
}

TextArray UnpackKeywords(std::string_view packed) {
  TextArray keywords;
  for (std::size_t end = packed.find('\0'); end != std::string_view::npos;
       end = packed.find('\0')) {
    keywords.emplace_back(packed.substr(0, end));
    packed.remove_prefix(end + 1);
  }
  return keywords;
}

std::vector<std::string> ShownKeywords(const TextArray& keywords) {
  return ShownJoinedKeywords(PackKeywords(keywords));
}

std::vector<std::string> ShownJoinedKeywords(std::string_view joined) {
  // A page's keywords are converted in one go: no keyword holds a zero byte,
  // both encodings write it as itself, and a character never spans it, so
  // each keyword comes out as it would alone.
  const std::string utf8 = ShownUtf8(joined.substr(0, joined.rfind('\0') + 1));
  const std::string_view all = utf8;
  std::vector<std::string> shown;
  std::size_t start = 0;
  for (std::size_t end = all.find('\0'); end != std::string_view::npos;
       start = end + 1, end = all.find('\0', start)) {
    shown.push_back(OneLineBreakForm(all.substr(start, end - start)));
  }
  return shown;
}

std::vector<std::string> KeptShownKeywords::Of(const TextArray& keywords) {
  std::vector<std::string> shown = ShownKeywords(keywords);
  if (!unique_) return shown;
  std::vector<std::string> kept;
  for (std::string& keyword : shown) {
    if (kept_.insert(keyword).second) kept.push_back(std::move(keyword));
  }
  return kept;
}
