#include "cli/keyword_output.h"

#include "cli/domain_list.h"

namespace {

const Text kTextEncoding = "GB18030";
const Text kUtf8 = "UTF-8";
constexpr char kEuroSignGbk = '\x80';
constexpr char kEuroSignUtf8[] = "\xE2\x82\xAC";
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

std::string Utf8Of(const std::string& gb18030, bool* converted) {
  const ByteSet utf8 = ConvertEncoding(TextToBytes(gb18030), kTextEncoding, kUtf8, converted);
  return std::string(utf8.begin(), utf8.end());
}

// A keyword GB18030 does not read whole, one character at a time: GBK's
// euro sign, ASCII, or a two-byte pair; a byte that starts none of these
// becomes U+FFFD and the walk goes on with the next byte.
std::string Utf8ByCharacter(const Text& keyword) {
  std::string shown;
  std::size_t p = 0;
  while (p < keyword.size()) {
    if (keyword[p] == kEuroSignGbk) {
      shown += kEuroSignUtf8;
      ++p;
      continue;
    }
    const std::size_t width = static_cast<unsigned char>(keyword[p]) < 0x80 ? 1 : 2;
    bool converted = false;
    const std::string character = Utf8Of(keyword.substr(p, width), &converted);
    if (converted && !character.empty()) {
      shown += character;
      p += width;
    } else {
      shown += kReplacementUtf8;
      ++p;
    }
  }
  return shown;
}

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
  // A page's keywords go through one converter, joined by zero bytes: no
  // keyword holds one, and GB18030 and UTF-8 both write it as itself. Only a
  // page whose keywords do not convert whole is taken keyword by keyword.
  Text joined;
  for (const Text& keyword : keywords) joined += keyword + '\0';
  bool converted = false;
  const std::string utf8 = Utf8Of(joined, &converted);
  std::vector<std::string> shown;
  shown.reserve(keywords.size());
  if (converted) {
    std::size_t start = 0;
    for (std::size_t end = utf8.find('\0'); end != std::string::npos;
         start = end + 1, end = utf8.find('\0', start)) {
      shown.push_back(OneLineBreakForm(utf8.substr(start, end - start)));
    }
    return shown;
  }
  for (const Text& keyword : keywords) {
    std::string one = Utf8Of(keyword, &converted);
    shown.push_back(OneLineBreakForm(converted ? std::move(one) : Utf8ByCharacter(keyword)));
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
  const ByteSet gb18030 = ConvertEncoding(TextToBytes(utf8), kUtf8, kTextEncoding);
  for (const unsigned char byte : gb18030) {
    if (byte == '\n') out += '\r';
    out += static_cast<char>(byte);
  }
}
