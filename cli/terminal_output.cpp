#include "cli/terminal_output.h"

#include "cli/platform.h"
#include "text/ascii_case.h"

namespace {

// The name with its letters folded and '-' and '_' dropped: "utf8" for
// "UTF-8", "gb2312" for "GB2312".
std::string Folded(std::string_view encoding) {
  std::string folded;
  for (const char c : encoding) {
    if (c != '-' && c != '_') folded += FoldAsciiLower(c);
  }
  return folded;
}

bool ShowsUtf8(std::string_view encoding) { return Folded(encoding) == "utf8"; }

// GBK and the encodings around it: GB2312 (glibc's plain zh_CN locale), of
// which GBK is a superset, code page 936 and GB18030, of which it is a
// subset. The default bytes suit them as they are.
bool ShowsGbk(std::string_view encoding) {
  const std::string folded = Folded(encoding);
  return folded == "gbk" || folded == "gb2312" || folded == "gb18030" || folded == "cp936" ||
         folded == "euccn";
}

}  // namespace

OutputFormat FormatForTerminal(OutputFormat chosen, std::string_view encoding) {
  return chosen == OutputFormat::kGbk && ShowsUtf8(encoding) ? OutputFormat::kUtf8 : chosen;
}

std::optional<std::string> TerminalHint(OutputFormat chosen, std::string_view encoding) {
  if (chosen != OutputFormat::kGbk || ShowsUtf8(encoding) || ShowsGbk(encoding)) {
    return std::nullopt;
  }
  return "ruziduz-cli: this terminal shows " + std::string(encoding) +
         ", which has no Chinese: the keywords are written in GBK (--utf8 writes UTF-8)\n";
}

bool OutputIsTerminal(const std::optional<std::string>& output) {
  return !output && IsTerminal(StandardStream::kOutput);
}

OutputFormat OutputFormatFor(OutputFormat chosen, const std::optional<std::string>& output) {
  if (!OutputIsTerminal(output)) return chosen;
  const std::string encoding = TerminalEncoding();
  if (const std::optional<std::string> hint = TerminalHint(chosen, encoding)) {
    WriteStandardError(*hint);
  }
  return FormatForTerminal(chosen, encoding);
}
