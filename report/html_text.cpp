#include "report/html_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One character of text at pos: its code point and how many bytes it takes.
// A byte that starts no valid sequence (a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, a sequence cut
// short) is one byte read as U+FFFD.
struct Character {
  char32_t code;
  std::size_t length;
};

Character NextCharacter(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  if (pos + length > text.size()) return {kReplacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kReplacement, 1};
  }
  return {code, length};
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Appends the character at pos unchanged when valid, else U+FFFD.
void AppendCharacter(std::string_view text, std::size_t pos, const Character& c, std::string& out) {
  if (c.code == kReplacement && c.length == 1) {
    AppendUtf8(kReplacement, out);
  } else {
    out.append(text.substr(pos, c.length));
  }
}

bool IsWide(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1FAFF) ||
         (code >= 0x20000 && code <= 0x3FFFD);
}

}  // namespace

void AppendHtmlText(std::string_view text, std::string& out) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Character c = NextCharacter(text, pos);
    switch (c.code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        AppendCharacter(text, pos, c, out);
    }
    pos += c.length;
  }
}

std::string HtmlText(std::string_view text) {
  std::string out;
  AppendHtmlText(text, out);
  return out;
}

void AppendScriptJsonString(std::string_view text, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const Character c = NextCharacter(text, pos);
    switch (c.code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        out += "\\u003c";
        break;
      case 0x2028:
        out += "\\u2028";
        break;
      case 0x2029:
        out += "\\u2029";
        break;
      default:
        if (c.code < 0x20) {
          out += "\\u00";
          out += kHex[c.code >> 4];
          out += kHex[c.code & 0xF];
        } else {
          AppendCharacter(text, pos, c, out);
        }
    }
    pos += c.length;
  }
  out += '"';
}

std::size_t DisplayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Character c = NextCharacter(text, pos);
    columns += IsWide(c.code) ? 2 : 1;
    pos += c.length;
  }
  return columns;
}

std::string ShortLabel(std::string_view text, std::size_t columns) {
  if (DisplayColumns(text) <= columns) return std::string(text);
  std::string out;
  std::size_t used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Character c = NextCharacter(text, pos);
    const std::size_t width = IsWide(c.code) ? 2 : 1;
    if (used + width + 1 > columns) break;  // room for the ellipsis
    AppendCharacter(text, pos, c, out);
    used += width;
    pos += c.length;
  }
  return out + "\xE2\x80\xA6";
}
