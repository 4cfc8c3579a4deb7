/*
 * DisplayColumns walks the text with NextUtf8Character and adds CharacterColumns for each code
 * point, so a malformed byte moves one byte and counts one column as U+FFFD.
 */
#include "text/utf8_measure.h"

Utf8Character NextUtf8Character(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would pass
  // U+10FFFF, so all of them take the replacement branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {kReplacementCharacter, 1};
  }
  // A sequence cut short by the end of text counts only its lead byte.
  if (pos + length > text.size()) return {kReplacementCharacter, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {kReplacementCharacter, 1};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 builds code 0, below 0x800, and gives U+FFFD of
  // length 1.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kReplacementCharacter, 1};
  }
  return {code, length};
}

std::size_t CharacterColumns(char32_t code) {
  const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                    (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                    (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1FAFF) ||
                    (code >= 0x20000 && code <= 0x3FFFD);
  return wide ? 2 : 1;
}

std::size_t DisplayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Character c = NextUtf8Character(text, pos);
    columns += CharacterColumns(c.code);
    pos += c.length;
  }
  return columns;
}
