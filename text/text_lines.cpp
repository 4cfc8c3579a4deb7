/*
 * Splits settings-style text into lines, drops a leading UTF-8 byte-order mark and trims spaces
 * and tabs; each result is a view into the caller's buffer, which must outlive it.
 */
#include "text/text_lines.h"

std::string_view TakeLine(std::string_view& contents) {
  const std::size_t end = contents.find('\n');
  std::string_view line = contents.substr(0, end);
  // With no LF left, the whole rest is the line and contents becomes empty.
  contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view WithoutByteOrderMark(std::string_view contents) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (contents.starts_with(kByteOrderMark)) contents.remove_prefix(kByteOrderMark.size());
  return contents;
}

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}
