// POSIX: open with O_EXCL beside the target, fsync, rename, and fsync of the
// folder that holds the rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/descriptor_write.h"
#include "files/replacement_file.h"
#include "files/temporary_name.h"

namespace {

// The failure of what was being done, with errno's reason.
Failure SystemFailure(const std::string& what) { return Fail(what + ": " + std::strerror(errno)); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder part of path with its slash ("" for a bare name), to put a
// name beside path.
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

Status ReplacementFile::Create(const std::string& path) {
  path_ = path;
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail("cannot write " + path + ": it is a folder");
  if (exists && !S_ISREG(existing.st_mode)) {
    handle_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle_ < 0) return SystemFailure("cannot write " + path);
    direct_ = true;
    return {};
  }
  const std::string prefix = FolderPrefix(path);
  const std::string name = path.substr(prefix.size());
  // 0666 lets the kernel apply the umask (or the folder's default ACL), as
  // for any new file the user writes there.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryName(prefix, name);
    handle_ = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle_ >= 0) {
      temporaryPath_ = std::move(temporary);
      break;
    }
    if (errno != EEXIST) break;
  }
  if (handle_ < 0) return SystemFailure("cannot create a file in " + FolderOf(path));
  // A replaced file keeps the permissions it had.
  if (exists && fchmod(handle_, existing.st_mode & 07777) != 0) {
    Failure failure = SystemFailure("cannot set the permissions of " + temporaryPath_);
    Discard();
    return failure;
  }
  return {};
}

Status ReplacementFile::Write(std::string_view bytes) {
  if (WriteWhole(handle_, bytes)) return {};
  return SystemFailure("cannot write " + path_);
}

Status ReplacementFile::Commit() {
  if (direct_) {
    const int fd = std::exchange(handle_, -1);
    if (close(fd) != 0) return SystemFailure("cannot write " + path_);
    return {};
  }
  // The data must be on the disk before the rename makes it the file, or a
  // crash could leave an empty file under the old name.
  if (fsync(handle_) != 0) {
    Failure failure = SystemFailure("cannot write " + path_);
    Discard();
    return failure;
  }
  const int fd = std::exchange(handle_, -1);
  if (close(fd) != 0 || rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    Failure failure = SystemFailure("cannot replace " + path_);
    Discard();
    return failure;
  }
  temporaryPath_.clear();
  // The rename lives in the folder, and lasts only once the folder is on the
  // disk. A folder that cannot be opened or synced (some network file
  // systems refuse fsync on one) still holds the new file: not a failure.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}
