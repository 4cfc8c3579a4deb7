#include "cli/terminal_output.h"

#include "cli/platform.h"
#include "text/ascii_case.h"
#include "text/unicode_text.h"
#include "text/utf8_measure.h"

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

bool ShowsGb18030(std::string_view encoding) { return Folded(encoding) == "gb18030"; }

// GB18030's four-byte form: a lead byte, then a digit. GBK has no such pair.
bool IsFourByteForm(std::string_view bytes) {
  return bytes.size() == 4 && bytes[1] >= '0' && bytes[1] <= '9';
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
    WriteMessage(*hint);
  }
  return FormatForTerminal(chosen, encoding);
}

std::string MessageForTerminal(std::string_view utf8, std::string_view encoding) {
  if (!ShowsGbk(encoding)) return std::string(utf8);
  const bool fourByteForms = ShowsGb18030(encoding);
  std::string shown;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Character character = NextUtf8Character(utf8, pos);
    const std::string_view bytes = utf8.substr(pos, character.length);
    pos += character.length;
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
      shown += bytes;
      continue;
    }
    // A stray byte reads as U+FFFD but is one byte long; the real U+FFFD
    // is three.
    const std::optional<Text> gb = character.code == kReplacementCharacter && bytes.size() == 1
                                       ? std::nullopt
                                       : TextFromUtf8(bytes);
    shown += gb && (fourByteForms || !IsFourByteForm(*gb)) ? *gb : "?";
  }
  return shown;
}

void WriteMessage(std::string_view utf8) {
  static const bool terminal = IsTerminal(StandardStream::kError);
  if (!terminal) return WriteStandardError(utf8);
  static const std::string encoding = TerminalEncoding();
  WriteStandardError(MessageForTerminal(utf8, encoding));
}
