#include "text/message_text.h"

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

}  // namespace

std::string Printable(std::string_view text) { return Escaped(text, ""); }

std::string Quoted(std::string_view text) { return "\"" + Escaped(text, "\"\\") + "\""; }
