/*
 * Writes one argument back so that a POSIX shell or cmd.exe hands it over unchanged: returned as
 * it is when every character is in kPlain or the caller's extra set, quoted otherwise.
 */
#include "cli/command_words.h"

namespace {

constexpr std::string_view kPlain =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:@+,-";

// An empty argument is never plain, so it comes back as '' or "" and keeps its place on the
// command line.
bool Plain(std::string_view arg, std::string_view alsoPlain) {
  if (arg.empty()) return false;
  for (const char c : arg) {
    if (kPlain.find(c) == std::string_view::npos && alsoPlain.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PosixShellWord(std::string_view arg) {
  if (Plain(arg, "=%")) return std::string(arg);
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CmdWord(std::string_view arg) {
  // '=' is plain to the C runtime; a Windows path's '\' is too, outside quotes.
  if (Plain(arg, "=\\")) return std::string(arg);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // A quote gets its pending backslashes doubled plus one escaping it, so a\"b becomes a\\\"b.
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c == '%' ? std::string("\"^%\"") : std::string(1, c);
  }
  // Backslashes before the closing quote would escape it.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}
