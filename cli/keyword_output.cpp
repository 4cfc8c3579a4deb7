#include "cli/keyword_output.h"

#include "cli/domain_list.h"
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

// A TSV field: backslash, TAB and LF escaped.
void AppendField(const std::string& field, std::string& out) {
  for (const char c : field) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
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

KeywordWriter::KeywordWriter(OutputFormat format, bool unique) : format_(format), unique_(unique) {}

std::string KeywordWriter::Header() const {
  return format_ == OutputFormat::kTsv ? "domain\tpage\tkeyword\n" : "";
}

void KeywordWriter::AppendPage(const PageResult& page, std::string& out) {
  std::string utf8;
  const std::string domainField =
      format_ == OutputFormat::kTsv ? DomainUtf8(page.request.domain) : std::string();
  for (std::string& keyword : ShownKeywords(page.keywords)) {
    if (unique_ && !written_.insert(keyword).second) continue;
    if (format_ == OutputFormat::kTsv) {
      AppendField(domainField, utf8);
      utf8 += '\t' + std::to_string(page.request.page) + '\t';
      AppendField(keyword, utf8);
    } else {
      utf8 += keyword;
    }
    utf8 += '\n';
  }
  if (format_ != OutputFormat::kGbk) {
    out += utf8;
    return;
  }
  // Valid UTF-8 always converts: GB18030 holds every character. LF is one
  // byte there and never the second byte of a pair, so it can be widened to
  // CR LF after the conversion.
  for (const char byte : TextFromUtf8(utf8).value_or(Text())) {
    if (byte == '\n') out += '\r';
    out += byte;
  }
}
