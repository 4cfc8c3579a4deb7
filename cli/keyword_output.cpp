#include "cli/keyword_output.h"

#include <cstdlib>

#include "cli/domain_list.h"
#include "text/unicode_text.h"

void AppendTsvField(std::string_view field, std::string& out) {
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

KeywordWriter::KeywordWriter(OutputFormat format, bool unique) : format_(format), unique_(unique) {}

std::string KeywordWriter::Header() const {
  return format_ == OutputFormat::kTsv ? "domain\tpage\tkeyword\n" : "";
}

std::vector<std::string> KeywordWriter::KeptKeywords(const PageResult& page) {
  std::vector<std::string> shown = ShownKeywords(page.keywords);
  if (!unique_) return shown;
  std::vector<std::string> kept;
  for (std::string& keyword : shown) {
    if (written_.insert(keyword).second) kept.push_back(std::move(keyword));
  }
  return kept;
}

void KeywordWriter::AppendPage(const PageResult& page, std::string& out) {
  std::string utf8;
  const std::string domainField =
      format_ == OutputFormat::kTsv ? DomainUtf8(page.request.domain) : std::string();
  for (const std::string& keyword : KeptKeywords(page)) {
    if (format_ == OutputFormat::kTsv) {
      AppendTsvField(domainField, utf8);
      utf8 += '\t' + std::to_string(page.request.page) + '\t';
      AppendTsvField(keyword, utf8);
    } else {
      utf8 += keyword;
    }
    utf8 += '\n';
  }
  AppendLines(format_, utf8, out);
}

void AppendLines(OutputFormat format, std::string_view utf8, std::string& out) {
  if (format != OutputFormat::kGbk) {
    out += utf8;
    return;
  }
  // Valid UTF-8 always converts: GB18030 holds every character. Bytes that
  // do not break the contract above; going on would drop a page's keywords
  // from the output unseen, so the program stops instead. LF is one byte in
  // GB18030 and never the second byte of a pair, so it can be widened to CR
  // LF after the conversion.
  const std::optional<Text> gbk = TextFromUtf8(utf8);
  if (!gbk) std::abort();
  for (const char byte : *gbk) {
    if (byte == '\n') out += '\r';
    out += byte;
  }
}
