// Where the export's save dialog opens: in the program's folder while the
// user may write there, as a program unpacked into a folder of its own keeps
// its exports beside it; else, as for an installed program in /usr/bin, in
// the documents folder, or the home folder when there is none. The program's
// folder is made read-only by a read-only bind mount of itself, in a mount
// namespace of the test's own.
#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "app/globals.h"
#include "host/host.h"
#include "host/qt/text_conversion.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/window_controls.h"
#include "tests/support/private_mounts.h"
#include "tests/support/scoped_env.h"

namespace {

enum class Opens { RunDirectory, Documents, Home };

struct FolderRow {
  const char* name;
  bool runDirectoryWritable;
  bool documentsExists;
  Opens opens;
};

const FolderRow kFolderRows[] = {
    {"writable program folder", true, true, Opens::RunDirectory},
    {"read-only program folder", false, true, Opens::Documents},
    {"read-only program folder, no documents folder", false, false, Opens::Home},
};

// Clicks 按钮2 and gives the folder the save dialog shows, cancelling it.
QString FolderTheDialogOpens() {
  QString shown;
  ModalScript script({[&shown](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      shown = dialog->directory().absolutePath();
    }
    RejectDialog(modal);
  }});
  QTest::mouseClick(WindowControl("按钮2"), Qt::LeftButton);
  return script.problems.isEmpty() ? shown : script.problems.join(" / ");
}

// The dialog offers the last confirmed path while its folder exists: one
// export into a folder that then goes away makes it open in the folder the
// export asks for.
void ForgetTheLastExport() {
  QTemporaryDir gone;
  ClickExport(gone.filePath("forgotten"));
}

}  // namespace

class ExportFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TakeExportWindow(domainList_);
    QVERIFY(mountFolder_.isValid());
    runDirectory_ = ToQString(RunDirectory());
    mountRefusal_ = QString::fromStdString(mounts_.Enter(mountFolder_.path().toStdString()));
    // Where "/" is no mount point (a chroot), a mount on the program's
    // folder could show outside the test.
    if (mountRefusal_.isEmpty() && !mounts_.wholeTreePrivate()) {
      mountRefusal_ = "/ is not a mount point here, so a mount could show outside the test";
    }
  }

  void cleanupTestCase() { ResetExportWindow(domainList_); }

  void init() { ResetExportWindow(domainList_); }

  void dialogOpensWhereTheUserCanWrite_data() { AddTableRows(kFolderRows); }

  void dialogOpensWhereTheUserCanWrite() {
    const FolderRow& row = FetchTableRow(kFolderRows);
    QTemporaryDir user;
    const QString home = user.filePath("home");
    const QString documents = home + "/Documents";
    QVERIFY(QDir().mkpath(row.documentsExists ? documents : home));
    ScopedEnv homeVariable("HOME", home.toStdString());
    // No user-dirs.dirs: the documents folder is $HOME/Documents.
    ScopedEnv config("XDG_CONFIG_HOME", user.filePath("config").toStdString());
    ExtractionFinished = true;
    ForgetTheLastExport();

    QByteArray mounted;
    if (!row.runDirectoryWritable) {
      if (!mountRefusal_.isEmpty()) QSKIP(qPrintable(mountRefusal_));
      mounted = MountReadOnly(runDirectory_.toLocal8Bit());
      if (mounted.isEmpty()) QSKIP(qPrintable(mountRefusal_));
    }
    const QString shown = FolderTheDialogOpens();
    if (!mounted.isEmpty()) umount2(mounted.constData(), MNT_DETACH);

    QCOMPARE(FolderIsWritable(RunDirectory()), true);  // the mount is gone
    const QString expected = row.opens == Opens::RunDirectory ? runDirectory_
                             : row.opens == Opens::Documents  ? documents
                                                              : home;
    QCOMPARE(shown, QDir(expected).absolutePath());
  }

 private:
  // Makes folder a read-only bind mount of itself; gives folder, or an empty
  // array with the reason in mountRefusal_.
  QByteArray MountReadOnly(const QByteArray& folder) {
    if (mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0) {
      mountRefusal_ = QString("bind-mounting the program's folder failed: ") + strerror(errno);
      return {};
    }
    if (mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0) {
      mountRefusal_ =
          QString("remounting the program's folder read-only failed: ") + strerror(errno);
      umount2(folder.constData(), MNT_DETACH);
      return {};
    }
    const QByteArray probe = folder + "/.export-folder-probe";
    const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      close(fd);
      unlink(probe.constData());
      mountRefusal_ = "the read-only mount still takes new files";
      umount2(folder.constData(), MNT_DETACH);
      return {};
    }
    return folder;
  }

  Text domainList_;
  QString runDirectory_;
  QTemporaryDir mountFolder_;
  PrivateMounts mounts_;  // goes before mountFolder_ does
  QString mountRefusal_;
};

REGISTER_GUI_TEST(ExportFolderTest);

#include "export_folder_test.moc"
