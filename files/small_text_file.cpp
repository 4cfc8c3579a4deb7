/*
 * Reads a file whole into a string, returning nullopt for a missing path rather than failing. It
 * catches an oversize file by asking for one byte more than the bound.
 */
#include "files/small_text_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "text/utf8_path.h"

Result<std::optional<std::string>> ReadSmallTextFile(const std::string& path) {
  const auto unreadable = [&path](const std::string& why) { return Fail(path + ": " + why); };
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(Utf8Path(path), error);
  // This is checked before error, so a missing file gives nullopt whatever error holds.
  if (status.type() == std::filesystem::file_type::not_found) {
    return std::optional<std::string>();
  }
  if (error) return unreadable(error.message());
  if (std::filesystem::is_directory(status)) return unreadable("is a folder");

  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) return unreadable("cannot be opened");
  // One byte past the bound tells a file of exactly the bound from a larger one.
  std::string contents(kSmallTextFileBytes + 1, '\0');
  in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (in.bad()) return unreadable("cannot be read");
  // gcount is the count actually read: a short file sets eof and fail but not bad, so it reaches
  // here and shrinks to its true size.
  contents.resize(static_cast<std::size_t>(in.gcount()));
  if (contents.size() > kSmallTextFileBytes) return unreadable("is larger than 1 MiB");
  return std::optional<std::string>(std::move(contents));
}
