/*
 * Reads a domain list as UTF-8 lines, falling back to GBK by converting the file to UTF-8 and
 * parsing it again when the first try fails.
 */
#include "cli/domain_list.h"

#include <optional>

#include "text/message_text.h"
#include "text/text_lines.h"
#include "text/unicode_text.h"

Result<std::vector<Text>> ParseDomainList(std::string_view bytes) {
  bytes = WithoutByteOrderMark(bytes);
  std::vector<Text> domains;
  int lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // CR followed by LF is one line end, so CR LF files give no empty line between; a lone CR or
    // LF ends a line itself.
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
        bytes[next] == '\n') {
      ++next;
    }
    bytes.remove_prefix(next);
    // Skipped empty lines still advance lineNumber, so an error names the line as the file counts
    // it.
    if (line.empty()) continue;

    std::optional<Text> domain = TextFromUtf8(line);
    if (!domain) return Fail("line " + std::to_string(lineNumber) + " is not UTF-8");
    // A line that converts to an empty Text is skipped rather than kept as a domain.
    if (!domain->empty()) domains.push_back(std::move(*domain));
  }
  return domains;
}

Result<DomainList> ParseDomainFile(std::string_view bytes) {
  Result<std::vector<Text>> utf8 = ParseDomainList(bytes);
  if (utf8) return DomainList{std::move(*utf8), false};
  bool isGbk = false;
  const ByteSet converted =
      ConvertEncoding(ByteSet(bytes.begin(), bytes.end()), "GBK", "UTF-8", &isGbk);
  if (!isGbk) return Fail(utf8.reason() + ", nor GBK: save the list as UTF-8");
  // GBK converts to UTF-8 whole, so the list now parses.
  Result<std::vector<Text>> gbk = ParseDomainList(
      std::string_view(reinterpret_cast<const char*>(converted.data()), converted.size()));
  if (!gbk) return Fail(gbk.reason());
  return DomainList{std::move(*gbk), true};
}

std::string DomainUtf8(const Text& domain) { return ShownUtf8(domain); }

std::string DomainForMessage(const Text& domain) { return MessageValue(DomainUtf8(domain)); }
