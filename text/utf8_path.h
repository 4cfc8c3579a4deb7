// File-system paths from the UTF-8 names the programs carry (arguments,
// settings, options) and back. std::filesystem reads a plain char string in
// the system's narrow code page on Windows, not as UTF-8, so every path made
// from a name, and every name made from a path, goes through here.
#ifndef RUZIDUZ_TEXT_UTF8_PATH_H_
#define RUZIDUZ_TEXT_UTF8_PATH_H_

#include <filesystem>
#include <string>
#include <string_view>

// The path named by utf8. Where the system's paths are not bytes (Windows)
// and the name is not UTF-8, each non-ASCII byte becomes U+FFFD: such a name
// can name no file there, and the path names none either.
std::filesystem::path Utf8Path(std::string_view utf8);

// The UTF-8 name of a path.
std::string Utf8Name(const std::filesystem::path& path);

#endif  // RUZIDUZ_TEXT_UTF8_PATH_H_
