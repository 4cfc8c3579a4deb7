/*
 * Escapes report text for HTML content and attributes and for JSON inside a script, shortens
 * labels to a display width, and builds relative file links. The escaping walks the text one UTF-8
 * character at a time with NextUtf8Character, writes the special characters as escapes, and passes
 * every other character to AppendCharacter, which copies it or replaces an invalid byte with
 * U+FFFD.
 */
#include "report/html_text.h"

#include <cstdint>

#include "text/utf8_measure.h"

namespace {

// Writes a code point as one to four UTF-8 bytes, chosen by its range; U+FFFD falls in the
// three-byte case and comes out as EF BF BD.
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
void AppendCharacter(std::string_view text, std::size_t pos, const Utf8Character& c,
                     std::string& out) {
  // A one-byte result of U+FFFD marks a byte that starts no valid character, so the replacement is
  // written in its place; a real U+FFFD in the text is three bytes long and is copied as it
  // stands.
  if (c.code == kReplacementCharacter && c.length == 1) {
    AppendUtf8(kReplacementCharacter, out);
  } else {
    out.append(text.substr(pos, c.length));
  }
}

}  // namespace

void AppendHtmlText(std::string_view text, std::string& out) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Character c = NextUtf8Character(text, pos);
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
    // Advancing by the character's length means an invalid byte is consumed on its own and the
    // next byte is read afresh.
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
    const Utf8Character c = NextUtf8Character(text, pos);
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

std::string ShortLabel(std::string_view text, std::size_t columns) {
  if (DisplayColumns(text) <= columns) return std::string(text);
  std::string out;
  std::size_t used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Character c = NextUtf8Character(text, pos);
    const std::size_t width = CharacterColumns(c.code);
    // One column is kept back for the ellipsis. With columns 5 and text abcdefg, a to d are taken
    // (4 columns), and e would need 6, so the label is abcd….
    if (used + width + 1 > columns) break;  // room for the ellipsis
    AppendCharacter(text, pos, c, out);
    used += width;
    pos += c.length;
  }
  return out + "\xE2\x80\xA6";
}

std::string RelativeFileUrl(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "./";
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Compared as ASCII ranges: isalnum would follow the locale.
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~';
    // Each byte is tested alone, so every byte of a multibyte character is encoded; a b.csv
    // becomes ./a%20b.csv.
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    }
  }
  return url;
}
