// The program as a child process: exit code 0 when its window is closed, from
// the idle loop and from inside a handler that is pausing, with the exit
// routines run in order and the store closed; a settings file it cannot use
// named in the status line at start; and a clear message with exit code 1
// when there is no display to open the window on.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/gui/gui_test.h"
#include "tests/gui/test_files.h"
#include "tools/sample-service/service_process.h"

namespace {

struct Finished {
  QProcess::ExitStatus status;
  int code;
  QStringList out;
  QString err;
};

Finished Run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) process.kill();
  process.waitForFinished();
  return {process.exitStatus(), process.exitCode(),
          QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
          QString::fromUtf8(process.readAllStandardError())};
}

struct CloseRow {
  const char* name;
  const char* action;  // of exit_probe
  int minShown;        // lines in 编辑框2 when the routines ran
  int maxShown;
  bool escape;  // the window is closed by Esc, which must take effect within a second
  bool stores;  // a run has opened the harvest store
};

const CloseRow kCloseRows[] = {
    {"close box while idle", "close-while-idle", 0, 0, false, false},
    {"Esc while a handler pauses", "esc-in-pause", 0, 0, true, false},
    {"Esc during the longest pause", "esc-in-longest-pause", 0, 0, true, false},
    {"Esc while keywords are being shown", "esc-in-flush", 1, 99, true, false},
    {"Esc during an extraction run", "esc-in-run", 1, 26, true, true},  // of x.cn's 27
    {"Esc while a request waits for its answer", "esc-in-request", 0, 0, true, true},
    // The program's own settings (none here) give 2 retries, so the 429's
    // Retry-After of 120 s holds the run.
    {"Esc during a Retry-After pause", "esc-in-retry-after", 0, 0, true, true},
};

struct StatusRow {
  const char* name;
  const char* settings;  // ruziduz/ruziduz.conf; null: no file
  const char* status;    // the status line
  const char* reason;    // a piece of the message box's text; null: no box
};

const StatusRow kStatusRows[] = {
    {"no settings file", nullptr, "", nullptr},
    {"good settings", "[service]\nrank_host=r.test\n", "", nullptr},
    {"bad host", "[service]\nrank_host=evil.test/x\n", "设置文件有误，已用内置设置", "evil.test/x"},
    {"unreadable proxy list", "[fetch]\nproxy_list=/nonexistent/proxies.txt\n",
     "代理列表有误，不能提取", "proxy list /nonexistent/proxies.txt: cannot be opened"},
};

struct StartRow {
  const char* name;
  const char* platform;
  bool withoutDisplay;
};

const StartRow kStartRows[] = {
    {"no such platform plugin", "no-such-plugin", false},
    {"X11 without a display", "xcb", true},
};

}  // namespace

class ExitCodeTest : public QObject {
  Q_OBJECT

 private slots:
  // The probe's run fetches its pages from the sample service.
  void initTestCase() { service_ = std::make_unique<SampleService>(); }

  void cleanupTestCase() { service_.reset(); }

  void closingTheWindowEndsTheProgramWithZero_data() { AddTableRows(kCloseRows); }

  void closingTheWindowEndsTheProgramWithZero() {
    const CloseRow& close = FetchTableRow(kCloseRows);
    QTemporaryDir user;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("http_proxy", QString::fromStdString(service_->proxyUrl()));
    environment.insert("XDG_CONFIG_HOME", user.filePath("config"));
    environment.insert("XDG_DATA_HOME", user.filePath("data"));
    const Finished run = Run(RUZIDUZ_EXIT_PROBE_PATH, {close.action}, environment);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The created handler ran during LoadWindow, the exit routines ran in
    // the order of registration, and the paused handler never went on.
    QCOMPARE(run.out.size(), 3);
    QCOMPARE(run.out[0], QStringLiteral("ExtractionFinished after LoadWindow: false"));
    QCOMPARE(run.out[1], QStringLiteral("exit routine registered first"));
    const QString prefix =
        QStringLiteral("exit routine registered last: PendingKeywords released, ");
    QVERIFY2(run.out[2].startsWith(prefix), qPrintable(run.out[2]));
    const QString rest = run.out[2].mid(prefix.size());  // "N lines shown, M ms after Esc"
    const int shown = rest.section(' ', 0, 0).toInt();
    QVERIFY2(shown >= close.minShown && shown <= close.maxShown, qPrintable(run.out[2]));
    const int msAfterEscape = rest.section(' ', 3, 3).toInt();
    if (close.escape) QVERIFY2(msAfterEscape >= 0 && msAfterEscape < 1000, qPrintable(run.out[2]));
    // The store was closed on the way out: its journal files are gone.
    QCOMPARE(FolderEntries(user.filePath("data/ruziduz")),
             close.stores ? QStringList{"harvest.db"} : QStringList());
  }

  void settingsThatCannotBeUsedAreToldAtStart_data() { AddTableRows(kStatusRows); }

  // A short word in the status line, the whole reason in a message box over
  // the opened window.
  void settingsThatCannotBeUsedAreToldAtStart() {
    const StatusRow& row = FetchTableRow(kStatusRows);
    QTemporaryDir user;
    if (row.settings) {
      QVERIFY(QDir(user.path()).mkpath("config/ruziduz"));
      QVERIFY(WriteTestFile(user.filePath("config/ruziduz/ruziduz.conf"), row.settings));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", user.filePath("config"));
    environment.insert("XDG_DATA_HOME", user.filePath("data"));
    const Finished run = Run(RUZIDUZ_EXIT_PROBE_PATH, {"status-at-start"}, environment);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(run.out.size(), 5);
    const QString prefix = QStringLiteral("status line: ");
    QVERIFY2(run.out[1].startsWith(prefix), qPrintable(run.out[1]));
    QCOMPARE(run.out[1].mid(prefix.size()), QString::fromUtf8(row.status));
    if (!row.reason) {
      QCOMPARE(run.out[2], QStringLiteral("modal widget: none"));
      return;
    }
    const QString box =
        QStringLiteral("modal widget: QMessageBox: ") + QString::fromUtf8(row.status) + u'：';
    QVERIFY2(run.out[2].startsWith(box), qPrintable(run.out[2]));
    QVERIFY2(run.out[2].contains(QString::fromUtf8(row.reason)), qPrintable(run.out[2]));
  }

  void startWithoutADisplayFailsCleanly_data() { AddTableRows(kStartRows); }

  void startWithoutADisplayFailsCleanly() {
    const StartRow& start = FetchTableRow(kStartRows);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", start.platform);
    if (start.withoutDisplay) {
      environment.remove("DISPLAY");
      environment.remove("WAYLAND_DISPLAY");
    }
    const Finished run = Run(RUZIDUZ_PROGRAM_PATH, {}, environment);
    QCOMPARE(run.status, QProcess::NormalExit);  // not killed by a signal
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("ruziduz: cannot open the window"), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
  }

 private:
  std::unique_ptr<SampleService> service_;
};

REGISTER_GUI_TEST(ExitCodeTest);

#include "exit_code_test.moc"
