// The form keyword lines take on a terminal. GBK, the default, is what the
// window's export saves and what files and pipes get byte for byte; a
// terminal that shows UTF-8 (most today) would show it as garbage, so there
// the default becomes UTF-8 lines. A chosen format is kept everywhere.
#ifndef RUZIDUZ_CLI_TERMINAL_OUTPUT_H_
#define RUZIDUZ_CLI_TERMINAL_OUTPUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"

// The format for a terminal that shows encoding (as iconv names it, any
// case, with or without '-'): kUtf8 in place of the default kGbk on a UTF-8
// terminal; chosen otherwise.
OutputFormat FormatForTerminal(OutputFormat chosen, std::string_view encoding);

// The hint for standard error when a terminal of encoding shows neither
// UTF-8 nor GBK, which the keywords need; none for a chosen format.
std::optional<std::string> TerminalHint(OutputFormat chosen, std::string_view encoding);

// Whether the output goes to a terminal: standard output, with no output
// (-o) given, when it is one. False when that cannot be told.
bool OutputIsTerminal(const std::optional<std::string>& output);

// The format for standard output, or for output (-o) when given: on a
// terminal as FormatForTerminal gives it for the terminal's encoding, with
// TerminalHint written to standard error; chosen for a file or a pipe.
OutputFormat OutputFormatFor(OutputFormat chosen, const std::optional<std::string>& output);

// A message (UTF-8) as a terminal of encoding shows it: as it is for UTF-8
// and for encodings this program cannot write; in GBK for the GBK family
// (a Windows console in code page 936, a zh_CN.GBK locale), in GB18030 for
// GB18030. A character the encoding lacks, and a byte that starts no UTF-8
// character, become '?'. Never fails.
std::string MessageForTerminal(std::string_view utf8, std::string_view encoding);

// Writes a message to standard error: in the terminal's encoding when
// standard error is a terminal (MessageForTerminal), as it is into a file or
// a pipe, where UTF-8 is what readers of logs expect. Best effort, as
// WriteStandardError.
void WriteMessage(std::string_view utf8);

#endif  // RUZIDUZ_CLI_TERMINAL_OUTPUT_H_
