// Folders, writing a file and handing an address to the desktop.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

#include "host/host.h"
#include "host/qt/text_conversion.h"

Text DocumentsDirectory() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString folder =
      !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  return FromQString(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

// QFileInfo asks the system (access() on POSIX), so a read-only mount counts
// and so do root's rights, which the permission bits alone would not show.
bool FolderIsWritable(const Text& folder) {
  if (folder.empty()) return false;
  const QFileInfo info(ToQString(folder));
  return info.isDir() && info.isWritable();
}

bool FileExists(const Text& path) { return !path.empty() && QFileInfo(ToQString(path)).isFile(); }

namespace {

// The file's name and the reason; Qt's text for an existing file it may not
// replace names the file itself.
bool Failed(const QString& name, const QString& why, Text* failure) {
  const QString shown = QDir::toNativeSeparators(name);
  if (failure)
    *failure = FromQString(why.contains(shown) ? why : shown + QStringLiteral(": ") + why);
  return false;
}

}  // namespace

// QSaveFile writes to a temporary file beside the target and renames it over
// the target on commit; it removes the temporary file itself on any failure
// (and when it is destroyed uncommitted), and it never falls back to writing
// the target directly. Its error strings carry the system's reason.
bool WriteBytesToFile(const Text& path, const ByteSet& bytes, Text* failure) {
  if (path.empty()) return false;
  const QString name = ToQString(path);
  if (QFileInfo(name).isDir()) return Failed(name, qt_error_string(EISDIR), failure);
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return Failed(name, file.errorString(), failure);
  const auto size = static_cast<qint64>(bytes.size());
  if (size > 0 && file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    return Failed(name, file.errorString(), failure);
  }
  if (!file.commit()) return Failed(name, file.errorString(), failure);
  return true;
}

// Tolerant mode mends what a user would type (a space becomes %20) but adds
// no scheme: what has none stays a relative address.
void OpenAddress(const Text& address) {
  const QString text = ToQString(address);
  if (text.isEmpty()) return;
  QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
}
