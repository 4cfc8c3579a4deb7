#include "cli/domain_list.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const Text kInputEncoding = "UTF-8";
const Text kDomainEncoding = "GB18030";

}  // namespace

DomainList ParseDomainList(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  DomainList list;
  int lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
        bytes[next] == '\n') {
      ++next;
    }
    bytes.remove_prefix(next);
    if (line.empty()) continue;

    // GB18030 holds every Unicode character, so a failed conversion means
    // the line is not UTF-8: a stray byte, a cut-off sequence, an overlong
    // form or a surrogate.
    bool converted = false;
    const ByteSet gb18030 = ConvertEncoding(ByteSet(line.begin(), line.end()), kInputEncoding,
                                            kDomainEncoding, &converted);
    if (!converted) return DomainList{{}, "line " + std::to_string(lineNumber) + " is not UTF-8"};
    Text domain(gb18030.begin(), gb18030.end());
    std::erase(domain, '\0');
    if (!domain.empty()) list.domains.push_back(std::move(domain));
  }
  return list;
}

std::string DomainUtf8(const Text& domain) {
  const ByteSet utf8 = ConvertEncoding(TextToBytes(domain), kDomainEncoding, kInputEncoding);
  return std::string(utf8.begin(), utf8.end());
}
