// Values as they stand in a message for the user, or on a terminal: whatever
// bytes a file, a page or a command line held, what is written stays
// readable and never acts on the terminal that shows it.
// Pure functions; safe to call from any thread.
#ifndef RUZIDUZ_TEXT_MESSAGE_TEXT_H_
#define RUZIDUZ_TEXT_MESSAGE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Printable ASCII (0x20-0x7E) kept, every other byte as \xHH.
std::string Printable(std::string_view text);

// text in double quotes, as Printable writes it but with '"' and '\' also
// as \xHH, so the quotes always enclose the whole value: "a\x00b".
std::string Quoted(std::string_view text);

// UTF-8 text as a terminal may show it: valid printable characters kept,
// Chinese included; the C0 controls (line breaks and TAB too), DEL and the
// C1 controls U+0080-U+009F as \xHH for each of their bytes, and every byte
// that starts no valid UTF-8 character as \xHH. The result holds no byte
// below 0x20, no 0x7F, and is valid UTF-8. Never fails.
std::string TerminalText(std::string_view utf8);

// A value from outside (a domain of the user's list) in a message: at most
// kMessageValueCharacters characters of it as TerminalText writes them; a
// longer value is cut there and marked "... (N characters)" with its whole
// length. A byte that is not UTF-8 counts as one character. Never fails.
inline constexpr std::size_t kMessageValueCharacters = 256;
std::string MessageValue(std::string_view utf8);

#endif  // RUZIDUZ_TEXT_MESSAGE_TEXT_H_
