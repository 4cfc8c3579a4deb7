// The operating-system services the batch command uses, all behind this
// header: signals, terminals and their encoding, the standard streams
// (files are replaced through files/replacement_file.h; the user's language
// is harvest/user_language.h's).
// platform_posix.cpp serves Linux, platform_win.cpp Windows.
//
// Functions that can fail say why in their failure: what was being done and
// the system's reason ("cannot write out.txt: No space left on device").
#ifndef RUZIDUZ_CLI_PLATFORM_H_
#define RUZIDUZ_CLI_PLATFORM_H_

#include <string>
#include <string_view>

#include "base/interruption.h"
#include "base/result.h"

// From here on SIGINT and SIGTERM no longer end the process: they raise the
// flag Interrupted() reads (base/interruption.h) and cut short a blocking
// read or write, so the command can clean up and exit 130. A closed pipe on
// standard output becomes a failed write instead of a signal. On Windows the console's Ctrl-C,
// Ctrl-Break and close set the flag, and the standard streams are put in
// binary mode, so no CR is added before a line feed.
void InstallInterruptHandlers();

enum class StandardStream { kOutput, kError };
bool IsTerminal(StandardStream stream);

// The encoding the user's terminal shows text in, as iconv names it. POSIX:
// the codeset of the locale the environment names (LC_ALL, LC_CTYPE, LANG),
// such as "UTF-8", "GBK" or "ANSI_X3.4-1968" for the C locale; a locale
// that is named but not installed still gives the codeset in its name.
// Windows: the console's output code page, "UTF-8" for 65001, else "CP" and
// its number ("CP936").
std::string TerminalEncoding();

// Whether standard error's terminal acts on escape sequences (the progress
// line erases with one). Linux: true. Windows: turns the console's
// virtual-terminal processing on, and false where the console refuses it,
// as consoles before Windows 10 do.
bool TerminalTakesEscapes();

// Whether arg is the system's own way to ask a command for its help: "/?" on
// Windows, where "?" cannot be in a file name, so no file is lost to it; on
// Linux nothing, as "/?" names a file there like any other path.
bool AsksForHelp(std::string_view arg);

// arg as this system's command shell reads it back, for the command lines
// the programs print: a POSIX shell's quoting on Linux, cmd's on Windows
// (cli/command_words.h).
std::string CommandWord(const std::string& arg);

// The whole of the file at path, or of standard input for "-". An
// interruption makes it fail.
Result<std::string> ReadWholeInput(const std::string& path);

// What became of bytes meant for standard output: written, or not, because
// the reader of a pipe has gone (`ruziduz-cli | head`). The reader chose to
// stop, which is nothing to complain of, and no later write can succeed.
enum class Delivery { kWritten, kReaderGone };

// Writes every byte, going on after a signal unless it was an interruption.
Result<Delivery> WriteStandardOutput(std::string_view bytes);
// Best effort: a failure to write a message has nowhere to go.
void WriteStandardError(std::string_view bytes);

#endif  // RUZIDUZ_CLI_PLATFORM_H_
