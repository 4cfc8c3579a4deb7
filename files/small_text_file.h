// Reading a small text file the user edits by hand: the settings file and a
// proxy list. Both are read whole, up to a bound, so a file named by mistake
// (a disk image, a log) is refused instead of filling the memory. Their
// parsers take the bytes as they are, byte-order mark and CR LF included
// (text/text_lines.h).
#ifndef RUZIDUZ_FILES_SMALL_TEXT_FILE_H_
#define RUZIDUZ_FILES_SMALL_TEXT_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "base/result.h"

inline constexpr std::size_t kSmallTextFileBytes = 1 << 20;

// The contents of the file at path (a UTF-8 name); nullopt when nothing is
// there. Fails, the reason after
// "PATH: ", with "is a folder", "cannot be opened", "cannot be read" or
// "is larger than 1 MiB".
Result<std::optional<std::string>> ReadSmallTextFile(const std::string& path);

#endif  // RUZIDUZ_FILES_SMALL_TEXT_FILE_H_
