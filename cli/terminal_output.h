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

#endif  // RUZIDUZ_CLI_TERMINAL_OUTPUT_H_
