/*
 * Create, Write and Commit run in order; an early return leaves removing the temporary file to the
 * destructor.
 */
#include "files/replacement_file.h"

Status ReplaceFileWith(const std::string& path, std::string_view bytes) {
  ReplacementFile file;
  if (Status created = file.Create(path); !created) return created;
  if (Status written = file.Write(bytes); !written) return written;
  return file.Commit();
}
