// The window as the desktop sees it: the desktop file name it gives Qt must
// be the entry the package installs, or docks cannot match the window to its
// entry; and its icon must be drawn from the SVG built into the program, which
// a static library can silently drop from the link.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>

#include "host/host.h"

namespace {

TEST(WindowIdentity, DesktopFileNameIsTheInstalledEntry) {
  InitHost();
  const QString entry = QGuiApplication::desktopFileName() + ".desktop";
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(RUZIDUZ_PACKAGING_DIR "/") + entry))
      << entry.toStdString();
}

TEST(WindowIdentity, IconIsDrawnAtEverySize) {
  InitHost();
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.availableSizes().isEmpty());
  for (const QSize& size : icon.availableSizes()) {
    const QImage image = icon.pixmap(size).toImage();
    SCOPED_TRACE(size.width());
    ASSERT_EQ(image.size(), size);
    // The icon is a rounded square: drawn in the middle, clear in the corners.
    EXPECT_EQ(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  }
}

}  // namespace
