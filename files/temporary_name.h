// The name of a replacement's temporary file, shared by the two adapters of
// files/replacement_file.h so that both programs on both systems leave the
// same kind of name behind when killed.
#ifndef RUZIDUZ_FILES_TEMPORARY_NAME_H_
#define RUZIDUZ_FILES_TEMPORARY_NAME_H_

#include <string>

// folderPrefix (the target's folder with its closing separator, or "" for
// the current folder), then ".NAME.ruziduz-" and six random lower-case
// letters and digits. A new one at every call; never fails.
std::string TemporaryName(const std::string& folderPrefix, const std::string& name);

#endif  // RUZIDUZ_FILES_TEMPORARY_NAME_H_
