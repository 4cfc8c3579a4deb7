/*
 * Turns each request into one log line. Record and RecordBadRequest build a tab-separated line of
 * escaped fields, using CrLfLines to split the raw header block at CR LF. WriteLine then appends
 * the line under the mutex and flushes it. With an empty path, file_ stays null and every line is
 * built but dropped.
 */
#include "tools/sample-service/request_log.h"

#include <vector>

namespace {

// The lines of `raw` split at CR LF, without the empty ones that end a
// header block.
std::vector<std::string_view> CrLfLines(std::string_view raw) {
  std::vector<std::string_view> lines;
  while (!raw.empty()) {
    const std::size_t end = raw.find("\r\n");
    // An empty line (end 0) is skipped, so "a\r\n\r\n" gives just "a". A final piece with no CR LF
    // is kept whole, because npos makes substr take the rest.
    if (end != 0) lines.push_back(raw.substr(0, end));
    if (end == std::string_view::npos) break;
    // Drops the line together with its two-byte CR LF.
    raw.remove_prefix(end + 2);
  }
  return lines;
}

void AppendField(std::string& line, std::string_view field) {
  line += '\t';
  line += EscapeLogField(field);
}

}  // namespace

std::string EscapeLogField(std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : field) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // The backslash is escaped first and separately, so a literal backslash followed by t in the
    // input logs as \\t. That keeps it distinct from a real TAB, which logs as \t.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

RequestLog::RequestLog(const std::string& path) {
  if (path.empty()) return;
  // Mode "wb" empties an existing file. When fopen fails, ok_ turns false and file_ stays null, so
  // WriteLine does nothing.
  file_ = std::fopen(path.c_str(), "wb");
  ok_ = file_ != nullptr;
}

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

void RequestLog::Record(std::string_view method, std::string_view target,
                        std::string_view rawHeader) {
  std::string line = EscapeLogField(method);
  AppendField(line, target);
  std::vector<std::string_view> lines = CrLfLines(rawHeader);
  // The first line is the request line, already given as method and target.
  for (std::size_t i = 1; i < lines.size(); ++i) AppendField(line, lines[i]);
  WriteLine(line);
}

void RequestLog::RecordBadRequest(std::string_view reason, std::string_view raw) {
  std::string line = "<bad request>";
  AppendField(line, reason);
  // Unlike Record, every line of the raw input is kept, including the request line.
  for (std::string_view l : CrLfLines(raw)) AppendField(line, l);
  WriteLine(line);
}

void RequestLog::WriteLine(const std::string& line) {
  if (!file_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Tests read the log while the service runs.
  std::fflush(file_);
}
