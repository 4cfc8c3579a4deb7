#include "text/message_text.h"

#include "text/decimal.h"
#include "text/utf8_measure.h"

namespace {

void AppendEscape(unsigned char byte, std::string& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// text with bytes outside printable ASCII, and those of also, as \xHH.
std::string Escaped(std::string_view text, std::string_view also) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && also.find(c) == std::string_view::npos) {
      out += c;
    } else {
      AppendEscape(byte, out);
    }
  }
  return out;
}

// The characters a terminal acts on instead of showing: C0 and DEL move the
// cursor, ring or start escape sequences; C1 has a one-character CSI of its
// own, which terminals that honour C1 obey like ESC [.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Counts characters as NextUtf8Character steps, so a value cut at a count
// never splits a character and a stray byte is one.
std::size_t CharactersUpTo(std::string_view utf8, std::size_t limit, std::size_t* cut) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) {
    if (count == limit) *cut = pos;
    pos += NextUtf8Character(utf8, pos).length;
  }
  return count;
}

}  // namespace

std::string Printable(std::string_view text) { return Escaped(text, ""); }

std::string Quoted(std::string_view text) { return "\"" + Escaped(text, "\"\\") + "\""; }

std::string TerminalText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Character c = NextUtf8Character(utf8, pos);
    // A byte that starts no character comes back as U+FFFD of length one;
    // a real U+FFFD in the text is three bytes and stays.
    const bool stray = c.code == kReplacementCharacter && c.length == 1;
    if (stray || IsControl(c.code)) {
      for (std::size_t i = 0; i < c.length; ++i) {
        AppendEscape(static_cast<unsigned char>(utf8[pos + i]), out);
      }
    } else {
      out.append(utf8, pos, c.length);
    }
    pos += c.length;
  }
  return out;
}

std::string MessageValue(std::string_view utf8) {
  std::size_t cut = utf8.size();
  const std::size_t characters = CharactersUpTo(utf8, kMessageValueCharacters, &cut);
  if (characters <= kMessageValueCharacters) return TerminalText(utf8);
  return TerminalText(utf8.substr(0, cut)) + "... (" + Grouped(characters) + " characters)";
}
