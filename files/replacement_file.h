// Replacing a file whole: the one way both programs write a file of the
// user's (the window's export, the batch command's -o in every format, the
// reports and workbooks of the store's subcommands).
//
// The promise: until Commit returns, the file at path is the old one,
// whatever happens to the program; once Commit has succeeded, the file is the
// whole new one and stays so through a crash or a power loss. Never a mix of
// the two, never an empty or half-written file under the name. To keep it,
// the bytes go to a temporary file beside path (".NAME.ruziduz-XXXXXX" in the
// same folder, so the rename stays on one file system); Commit flushes it to
// the disk, renames it over path and then makes the rename itself lasting
// where the system lets it (POSIX: the folder is synced, where its file
// system takes that; Windows: the move is written through). Only a
// process killed before Commit ends can leave the temporary file behind; any
// failure, and a ReplacementFile destroyed without a Commit, removes it.
//
// A path that names something other than a regular file (/dev/null,
// /dev/stdout, a named pipe, NUL) is not replaced, which would put a file in
// place of the device: the bytes are written into it directly, as they come,
// and the promise above does not apply.
//
// On POSIX the new file gets the old file's permissions, or those a new file
// gets from the umask; on Windows it gets the folder's, as any new file there
// does. Paths are the system's bytes on POSIX and UTF-8 on Windows
// (text/utf8_path.h). A write cut short by a signal goes on, unless the user
// interrupted the program (files/descriptor_write.h). Failures name the
// step and the system's reason: "cannot write PATH: No space left on
// device", "cannot create a file in FOLDER: Permission denied", "cannot
// replace PATH: ...". One ReplacementFile is used by one thread at a time.
#ifndef RUZIDUZ_FILES_REPLACEMENT_FILE_H_
#define RUZIDUZ_FILES_REPLACEMENT_FILE_H_

#include <string>
#include <string_view>

#include "base/result.h"

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // Creates the temporary file; fails when path is a folder or its folder
  // does not take a new file, leaving nothing behind.
  Status Create(const std::string& path);
  // Appends bytes; on failure the file at path is still the old one.
  Status Write(std::string_view bytes);
  // Puts the written bytes in place of the file at path; on failure the
  // file at path is still the old one and the temporary file is gone.
  Status Commit();

  // Where the bytes go until Commit, for a writer that opens files by name
  // (libxlsxwriter): the temporary file, or path itself when it is written
  // directly.
  const std::string& temporaryPath() const { return direct_ ? path_ : temporaryPath_; }

 private:
  void Discard();

  std::string path_;
  std::string temporaryPath_;
  int handle_ = -1;
  bool direct_ = false;  // path is a device or pipe, written in place
};

// The file at path replaced with exactly bytes, by a ReplacementFile: Create,
// Write and Commit's failure, whichever came first.
Status ReplaceFileWith(const std::string& path, std::string_view bytes);

#endif  // RUZIDUZ_FILES_REPLACEMENT_FILE_H_
