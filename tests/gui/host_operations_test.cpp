// The host operations that are not about one control: pausing with events,
// message boxes, the save dialog, folders, writing a file, opening an address.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "host/host.h"
#include "host/qt/text_conversion.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"

namespace {

// One row of the message-box table: the flags handed to ShowMessage and the icon that the box it
// shows must carry.
struct MessageRow {
  const char* name;
  MessageFlags flags;
  QMessageBox::Icon icon;
};

// messageBox_data passes these rows to AddTableRows, and messageBox reads its row back with
// FetchTableRow.
const MessageRow kMessageRows[] = {
    {"OK alone", MessageFlags::kOk, QMessageBox::NoIcon},
    {"information", MessageFlags::kInformation, QMessageBox::Information},
    {"error", MessageFlags::kError, QMessageBox::Critical},
};

// A file in a fresh folder: what is there before, what is written, and what
// the folder holds afterwards.
struct WriteRow {
  const char* name;
  const char* target;  // relative to the folder; "" for the empty path
  const char* before;  // earlier content of target, or nullptr for none
  QByteArray bytes;
  // What WriteBytesToFile must return for this row.
  bool written;
  QByteArray after;     // content of target afterwards
  // writeBytesToFile swaps FOLDER for the temporary folder's path before comparing, so the
  // expected text does not depend on where QTemporaryDir puts the folder.
  const char* failure;  // FOLDER standing for the fresh folder; "" for nothing
};

// The zero-byte row gives an explicit length of 5, because a QByteArray built from a bare C string
// would stop at the zero. In "nothing to write", the earlier content must be cut down to empty.
// With written false and no earlier file, the test expects the folder to stay empty.
const WriteRow kWriteRows[] = {
    {"new file with zero bytes inside", "out.txt", nullptr, QByteArray("a\0b\r\n", 5), true,
     QByteArray("a\0b\r\n", 5), ""},
    {"longer file replaced", "out.txt", "an earlier, longer list\r\n", "kw\r\n", true, "kw\r\n",
     ""},
    {"nothing to write", "out.txt", "earlier", "", true, "", ""},
    {"Chinese file name", "关键词.txt", nullptr, "kw", true, "kw", ""},
    {"empty path", "", nullptr, "kw", false, "", ""},
    {"folder missing", "missing/out.txt", nullptr, "kw", false, "",
     "cannot create a file in FOLDER/missing: No such file or directory"},
};

// Whether the user may make files in a folder of the test's.
struct WritableRow {
  const char* name;
  const char*
      folder;  // relative to a fresh folder holding "sub/" and "file"; "" for the empty path
  bool writable;
};

// A path naming a regular file is not writable. The empty path is turned into an empty Text by
// folderIsWritable, not into the fresh folder itself.
const WritableRow kWritableRows[] = {
    {"a folder", "sub", true},
    {"a missing folder", "missing", false},
    {"a file", "file", false},
    {"the empty path", "", false},
};

struct AddressRow {
  const char* name;
  const char* address;  // GBK
  const char* opened;   // as the desktop receives it; "" for nothing
};

// The empty address must reach none of the handlers set in initTestCase. The other addresses must
// arrive unchanged in their fully encoded form.
const AddressRow kAddressRows[] = {
    {"secure web address as written", "https://www.example.org", "https://www.example.org"},
    {"chat address as written", "tencent://message/?uin=10000", "tencent://message/?uin=10000"},
    {"web address as written", "http://bbs.example.org/a?b=1", "http://bbs.example.org/a?b=1"},
    {"nothing", "", ""},
};

// Types name into the save dialog's file-name field and presses Save.
ModalScript::Step Choose(const QString& name) {
  // The name is captured by value, so the step still holds it when the script reaches it later.
  return [name](QWidget* modal) { ChooseFile(modal, name); };
}

// Notes a message box's text, then answers it with button.
ModalScript::Step Answer(QString* text, QMessageBox::StandardButton button) {
  // The caller must keep *text alive until the script has taken this step. If the modal is not a
  // QMessageBox, QVERIFY records the failure and returns from the lambda only, leaving the widget
  // unanswered.
  return [text, button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    *text = box->text();
    box->button(button)->click();
  };
}

}  // namespace

// Checks host functions through the Qt platform. opened_ collects the URLs that QDesktopServices
// hands to Opened in place of the desktop.
class HostOperationsTest : public QObject {
  Q_OBJECT

 public:
  // Q_INVOKABLE so QDesktopServices can call it by name through the meta-object system.
  Q_INVOKABLE void Opened(const QUrl& url) { opened_ << url.toString(QUrl::FullyEncoded); }

 private slots:
  void initTestCase() {
    for (const char* scheme : {"http", "https", "tencent"}) {
      // From here on, opening an address with these schemes calls Opened, so openAddress sees what
      // OpenAddress passed on and no outside program starts.
      QDesktopServices::setUrlHandler(scheme, this, "Opened");
    }
  }

  void cleanupTestCase() {
    // Restores the default handling, so later test classes do not reach this object.
    for (const char* scheme : {"http", "https", "tencent"}) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }

  // The events are timers of this function's own, so none of them can fire
  // after it has returned.
  void delayLastsLongerThanAskedAndHandlesEvents() {
    // The zero-interval timer can only fire while events are processed, so handled proves
    // DelayWithEvents processed them.
    bool handled = false;
    QTimer pending;
    pending.setSingleShot(true);
    connect(&pending, &QTimer::timeout, [&handled] { handled = true; });
    pending.start(0);
    QElapsedTimer elapsed;
    elapsed.start();
    DelayWithEvents(100);
    // 100 ms expressed in nanoseconds, to match nsecsElapsed.
    QVERIFY2(elapsed.nsecsElapsed() > 100'000'000, "returned before 100 ms had passed");
    QVERIFY(handled);
  }

  // Both a zero and a negative delay must return without processing events. The ProcessEvents
  // afterwards fires the timer, which shows it really was pending. The timer lives inside the
  // loop, so each pass starts a fresh one.
  void delayOfNothingReturnsAtOnce() {
    for (int milliseconds : {0, -5}) {
      bool handled = false;
      QTimer pending;
      pending.setSingleShot(true);
      connect(&pending, &QTimer::timeout, [&handled] { handled = true; });
      pending.start(0);
      DelayWithEvents(milliseconds);
      QVERIFY2(!handled, "handled events instead of returning at once");
      ProcessEvents();
      QVERIFY(handled);
    }
  }

  void messageBox_data() { AddTableRows(kMessageRows); }

  void messageBox() {
    const MessageRow& row = FetchTableRow(kMessageRows);
    QString title, text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // The step only records what the box showed and answers OK. The comparisons run after
    // ShowMessage returns, where a failure ends the test function.
    ModalScript script({[&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->buttons().size();
      owner = box->parentWidget();
      modality = box->windowModality();
      PressOk(box);
    }});
    // Text and title are passed as GBK bytes; the checks below expect them as the converted
    // Unicode strings.
    ShowMessage("\xB3\xC9\xB9\xA6\xB5\xBC\xB3\xF6\xA3\xA1", row.flags, "\xCC\xE1\xCA\xBE\xA3\xBA");
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(title, QString::fromUtf8("提示："));
    QCOMPARE(text, QString::fromUtf8("成功导出！"));
    QCOMPARE(icon, row.icon);
    QCOMPARE(buttons, 1);
    // The box has no parent widget, yet it still blocks the whole application.
    QCOMPARE(owner, nullptr);
    QCOMPARE(modality, Qt::ApplicationModal);
  }

  // The step reads the settings while the dialog is open and then rejects it. ShowFileDialog must
  // therefore return false and leave chosen as it was.
  void saveDialogHasTheFormsSettings() {
    QTemporaryDir folder;
    QFileDialog::AcceptMode mode{};
    QFileDialog::FileMode fileMode{};
    bool confirms = false, hidesDetails = false, ownDialog = false;
    // suffix starts as "?" so that comparing it with an empty string proves defaultSuffix was
    // actually read.
    QString suffix = "?", shownDirectory, selectedFilter;
    QStringList filters, applied;
    ModalScript script({[&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      mode = dialog->acceptMode();
      fileMode = dialog->fileMode();
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      hidesDetails = dialog->testOption(QFileDialog::HideNameFilterDetails);
      ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
      suffix = dialog->defaultSuffix();
      filters = dialog->nameFilters();
      selectedFilter = dialog->selectedNameFilter();
      // Reads the internal QFileSystemModel to see which pattern really filters the list, as
      // opposed to the filter text shown.
      applied = dialog->findChild<QFileSystemModel*>()->nameFilters();
      shownDirectory = dialog->directory().absolutePath();
      dialog->reject();
    }});
    Text chosen = "untouched";
    // The filter string alternates description and pattern separated by '|'. A pattern of
    // "*.log;*.csv" must come out as "*.log *.csv".
    QVERIFY(!ShowFileDialog(Control::kSaveDialog,
                            "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)|*.txt|All|*.log;*.csv",
                            FromQString(folder.path()), chosen));
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(chosen, Text("untouched"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(fileMode, QFileDialog::AnyFile);
    QVERIFY(confirms && hidesDetails && ownDialog);
    QCOMPARE(suffix, QString());
    // Each description shows alone; the pattern after it is what filters.
    QCOMPARE(filters, (QStringList{QString::fromUtf8("文本文件(*.txt) (*.txt)"),
                                   QStringLiteral("All (*.log *.csv)")}));
    // The first filter is selected; the list shows its description alone and
    // applies its pattern.
    QCOMPARE(selectedFilter, QString::fromUtf8("文本文件(*.txt)"));
    QCOMPARE(applied, QStringList{"*.txt"});
    QCOMPARE(shownDirectory, QDir(folder.path()).absolutePath());
  }

  // The chosen path comes back as typed, without an extension added, and the
  // next showing offers it again, even with another initial directory.
  void saveDialogRemembersTheConfirmedPath() {
    // On the second showing, elsewhere is given as the initial directory, to prove the remembered
    // path wins over it.
    QTemporaryDir folder, elsewhere;
    QString offered;
    // The script has one step per showing: the first picks "keywords", the second reads what the
    // dialog preselects and rejects it.
    ModalScript script({Choose("keywords"), [&](QWidget* modal) {
                          auto* dialog = qobject_cast<QFileDialog*>(modal);
                          offered = dialog->selectedFiles().value(0);
                          dialog->reject();
                        }});
    Text chosen;
    QVERIFY(ShowFileDialog(Control::kSaveDialog, "t|*.txt", FromQString(folder.path()), chosen));
    // No ".txt" is appended, in line with the empty defaultSuffix checked above.
    QCOMPARE(ToQString(chosen), folder.filePath("keywords"));
    QVERIFY(
        !ShowFileDialog(Control::kSaveDialog, "t|*.txt", FromQString(elsewhere.path()), chosen));
    // The rejected second showing leaves chosen at the first result.
    QCOMPARE(ToQString(chosen), folder.filePath("keywords"));
    QCOMPARE(offered, folder.filePath("keywords"));
    QCOMPARE(script.problems, QStringList());
  }

  void saveDialogAsksBeforeReplacing() {
    QTemporaryDir folder;
    QVERIFY(WriteTestFile(folder.filePath("old.txt"), "earlier"));
    QString question;
    // Answering No to the replace question returns to the dialog, so RejectDialog is needed to
    // close it. taken() of 3 proves that all three modal widgets appeared.
    ModalScript script({Choose("old.txt"), Answer(&question, QMessageBox::No), RejectDialog});
    Text chosen;
    QVERIFY(!ShowFileDialog(Control::kSaveDialog, "t|*.txt", FromQString(folder.path()), chosen));
    QVERIFY2(question.contains("already exists"), qPrintable(question));
    QCOMPARE(script.taken(), 3);
    QCOMPARE(script.problems, QStringList());
  }

  void saveDialogRefusesAMissingFolder() {
    QTemporaryDir folder;
    QString warning;
    // The warning's OK also returns to the dialog, which the third step then rejects.
    ModalScript script(
        {Choose("missing/keywords.txt"), Answer(&warning, QMessageBox::Ok), RejectDialog});
    Text chosen;
    QVERIFY(!ShowFileDialog(Control::kSaveDialog, "t|*.txt", FromQString(folder.path()), chosen));
    QVERIFY2(warning.contains("not found"), qPrintable(warning));
    QCOMPARE(script.taken(), 3);
    QCOMPARE(script.problems, QStringList());
  }

  void writeBytesToFile_data() { AddTableRows(kWriteRows); }

  void writeBytesToFile() {
    const WriteRow& row = FetchTableRow(kWriteRows);
    QTemporaryDir folder;
    const QString target = QString::fromUtf8(row.target);
    if (row.before) QVERIFY(WriteTestFile(folder.filePath(target), row.before));
    // An empty target becomes an empty Text rather than the folder's path, so the "empty path" row
    // really passes an empty path.
    const Text path = target.isEmpty() ? Text() : FromQString(folder.filePath(target));

    const ByteSet bytes(row.bytes.begin(), row.bytes.end());
    Text failure;
    QCOMPARE(WriteBytesToFile(path, bytes, &failure), row.written);
    QCOMPARE(ToQString(failure), QString::fromUtf8(row.failure).replace("FOLDER", folder.path()));

    // target must be present afterwards only if it was written or already existed.
    const bool exists = row.written || row.before;
    if (exists) QCOMPARE(ReadTestFile(folder.filePath(target)), row.after);
    // No temporary file is left beside it.
    QCOMPARE(FolderEntries(folder.path()), exists ? QStringList{target} : QStringList());
  }

  void folderIsWritable_data() { AddTableRows(kWritableRows); }

  void folderIsWritable() {
    const WritableRow& row = FetchTableRow(kWritableRows);
    QTemporaryDir folder;
    // The rows' relative paths expect "sub" and "file" in a fresh folder each time.
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    QVERIFY(WriteTestFile(folder.filePath("file"), "x"));
    // *row.folder tests for the empty C string.
    const Text path = *row.folder ? FromQString(folder.filePath(row.folder)) : Text();
    QCOMPARE(FolderIsWritable(path), row.writable);
  }

  // A folder named out.txt, holding a file, stands where the file would go. The write must fail,
  // keep the folder's content and leave nothing else beside it.
  void writeBytesToAFolderFails() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("out.txt"));
    QVERIFY(WriteTestFile(folder.filePath("out.txt/inside"), "kept"));
    Text failure;
    QVERIFY(
        !WriteBytesToFile(FromQString(folder.filePath("out.txt")), ByteSet{'k', 'w'}, &failure));
    QCOMPARE(ToQString(failure), "cannot write " + folder.filePath("out.txt") + ": it is a folder");
    QCOMPARE(ReadTestFile(folder.filePath("out.txt/inside")), QByteArray("kept"));
    QCOMPARE(FolderEntries(folder.path()), QStringList{"out.txt"});
  }

  void openAddress_data() { AddTableRows(kAddressRows); }

  void openAddress() {
    const AddressRow& row = FetchTableRow(kAddressRows);
    // opened_ is a member shared by the rows, so it is cleared before each one.
    opened_.clear();
    OpenAddress(row.address);
    const QStringList expected =
        *row.opened ? QStringList{QString::fromUtf8(row.opened)} : QStringList();
    QCOMPARE(opened_, expected);
  }

  void runDirectoryIsTheProgramsFolder() {
    const QString folder = ToQString(RunDirectory());
    // RunDirectory must use native separators and carry no trailing slash.
    QCOMPARE(folder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    QVERIFY(!folder.endsWith('/'));
  }

 private:
  QStringList opened_;
};

REGISTER_GUI_TEST(HostOperationsTest);

#include "host_operations_test.moc"
