// Values as they stand in a message for the user: whatever bytes a file or
// a command line held, the message stays one readable line of ASCII.
// Pure functions; safe to call from any thread.
#ifndef RUZIDUZ_TEXT_MESSAGE_TEXT_H_
#define RUZIDUZ_TEXT_MESSAGE_TEXT_H_

#include <string>
#include <string_view>

// Printable ASCII (0x20-0x7E) kept, every other byte as \xHH.
std::string Printable(std::string_view text);

// text in double quotes, as Printable writes it but with '"' and '\' also
// as \xHH, so the quotes always enclose the whole value: "a\x00b".
std::string Quoted(std::string_view text);

#endif  // RUZIDUZ_TEXT_MESSAGE_TEXT_H_
