// Arguments written back as a command shell reads them, for the command
// lines the programs print (the resume, join and show lines), so that a user
// can paste them as they are. Pure functions.
#ifndef RUZIDUZ_CLI_COMMAND_WORDS_H_
#define RUZIDUZ_CLI_COMMAND_WORDS_H_

#include <string>
#include <string_view>

// arg as a POSIX shell reads it back: as it is when it holds only characters
// no shell treats specially, else in single quotes, a quote inside as '\''.
std::string PosixShellWord(std::string_view arg);

// arg as cmd.exe hands it to a program that splits its command line as the
// C runtime does: as it is when plain, else in double quotes, with a quote
// inside as \" and the backslashes before a quote doubled. A '%' stands
// outside the quotes, as ^%, since cmd expands %NAME% even within them.
std::string CmdWord(std::string_view arg);

#endif  // RUZIDUZ_CLI_COMMAND_WORDS_H_
