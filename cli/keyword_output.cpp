#include "cli/keyword_output.h"

#include <cstdlib>

#include "cli/domain_list.h"
#include "text/message_text.h"
#include "text/unicode_text.h"

void AppendTsvField(std::string_view field, std::string& out, bool terminal) {
  std::string escaped;
  std::string& to = terminal ? escaped : out;
  for (const char c : field) {
    if (c == '\\') {
      to += "\\\\";
    } else if (c == '\t') {
      to += "\\t";
    } else if (c == '\n') {
      to += "\\n";
    } else {
      to += c;
    }
  }
  // After the TSV escapes, so that the backslashes TerminalText writes are
  // not doubled; it leaves backslashes alone.
  if (terminal) out += TerminalText(escaped);
}

void AppendOutsideText(std::string_view utf8, bool terminal, std::string& out) {
  if (!terminal) {
    out += utf8;
    return;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = utf8.find('\n', start);
    out += TerminalText(utf8.substr(start, end - start));
    if (end == std::string_view::npos) return;
    out += '\n';
    start = end + 1;
  }
}

KeywordWriter::KeywordWriter(OutputFormat format, bool unique, bool terminal)
    : format_(format), terminal_(terminal), kept_(unique) {}

std::string KeywordWriter::Header() const {
  return format_ == OutputFormat::kTsv ? "domain\tpage\tkeyword\n" : "";
}

void KeywordWriter::AppendPage(const PageResult& page, std::string& out) {
  const bool tsv = format_ == OutputFormat::kTsv;
  std::string domainField;
  if (tsv) AppendTsvField(DomainUtf8(page.request.domain), domainField, terminal_);
  std::string utf8;
  for (const std::string& keyword : kept_.Of(page.keywords)) {
    if (tsv) {
      utf8 += domainField;
      utf8 += '\t' + std::to_string(page.request.page) + '\t';
      AppendTsvField(keyword, utf8, terminal_);
    } else {
      AppendOutsideText(keyword, terminal_, utf8);
    }
    utf8 += '\n';
  }
  // On a GBK terminal too the escapes are made here, in UTF-8, before the
  // conversion: they are ASCII, and GB18030 writes every other character in
  // bytes that are never a C0 control or DEL (a two-byte form's trail byte
  // is 0x40 or more and never 0x7F; a four-byte form's are digits or 0x81
  // and up), so the converted lines hold no control but their CR LF.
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
