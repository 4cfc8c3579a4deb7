/*
 * Paths are built from char8_t strings, so std::filesystem reads the bytes as UTF-8 rather than in
 * the narrow code page; paths turn back into UTF-8 bytes.
 */
#include "text/utf8_path.h"

namespace {

std::u8string AsChar8(std::string_view bytes) { return std::u8string(bytes.begin(), bytes.end()); }

}  // namespace

std::filesystem::path Utf8Path(std::string_view utf8) {
  try {
    return std::filesystem::path(AsChar8(utf8));
  } catch (const std::system_error&) {
    // Only a system whose paths are wide text refuses the bytes.
    std::string replaced;
    // ASCII bytes are kept and every other byte becomes U+FFFD.
    for (const char byte : utf8) {
      if (static_cast<unsigned char>(byte) < 0x80) {
        replaced += byte;
      } else {
        replaced += "\xEF\xBF\xBD";
      }
    }
    return std::filesystem::path(AsChar8(replaced));
  }
}

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}
