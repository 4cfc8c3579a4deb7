// Folders, writing a file and handing an address to the desktop.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <string>
#include <string_view>

#include "files/replacement_file.h"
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

// Through files/replacement_file.h, as the batch command writes its files.
// Its names and reasons are the system's bytes, which Qt 6 takes as UTF-8 on
// every Unix, whatever the locale.
bool WriteBytesToFile(const Text& path, const ByteSet& bytes, Text* failure) {
  if (path.empty()) return false;
  const std::string name = QFile::encodeName(ToQString(path)).toStdString();
  const Status replaced = ReplaceFileWith(
      name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!replaced && failure) {
    *failure = FromQString(QFile::decodeName(QByteArray::fromStdString(replaced.reason())));
  }
  return replaced.ok();
}

// Tolerant mode mends what a user would type (a space becomes %20) but adds
// no scheme: what has none stays a relative address.
void OpenAddress(const Text& address) {
  const QString text = ToQString(address);
  if (text.isEmpty()) return;
  QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
}

// Both go to the desktop as a file URL, which percent-encodes what the
// path holds; on a desktop without its own services Qt hands it to
// xdg-open, which picks the program for the file's type, the file manager
// for a folder.
bool OpenPath(const Text& path) {
  if (path.empty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

bool OpenInTextEditor(const Text& path) { return OpenPath(path); }
