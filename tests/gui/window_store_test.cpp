// The window's runs in the harvest store: recorded page by page and listed
// as the window's, written out again as the window's export saved them, a
// batch run writing the same store at the same time, and a store that cannot
// be opened (not a database, a PostgreSQL server refusing or never
// answering) or lost mid-run, which never stops the window nor holds it
// still for long.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/globals.h"
#include "app/window_settings.h"
#include "host/host.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/postgres_server.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

namespace {

struct UnusableStoreRow {
  const char* name;
  // The settings' store: "" keeps the default, a file that is not a
  // database; SILENT stands for the port of a server that never answers.
  const char* store;
  const char* reason;  // a part of the one line that reports it
};

const UnusableStoreRow kUnusableStores[] = {
    {"a file that is not a database", "", "file is not a database"},
    {"a PostgreSQL port that refuses", "postgresql://team:far-pw@127.0.0.1:1/seo",
     "postgresql://team@127.0.0.1:1/seo: connection to server at \"127.0.0.1\""},
    {"a PostgreSQL server that never answers", "postgresql://team:far-pw@127.0.0.1:SILENT/seo",
     "timeout expired"},
    {"libpq's key=value pairs", "host=127.0.0.1 port=1 user=team password=far-pw dbname=seo",
     "host=127.0.0.1 port=1 user=team dbname=seo: connection to server at \"127.0.0.1\""},
    {"an address of another scheme", "postgresq://team:far-pw@127.0.0.1:1/seo",
     "postgresq://team@127.0.0.1:1/seo: not a store address"},
};

// ruziduz-cli with args, its standard output and exit code.
QByteArray Cli(const QStringList& args, int* exitCode) {
  QProcess cli;
  cli.start(RUZIDUZ_CLI_PATH, args);
  cli.closeWriteChannel();
  if (!cli.waitForFinished(60000)) return "(no end)";
  *exitCode = cli.exitCode();
  return cli.readAllStandardOutput();
}

// Standard error into a file from now until Restore, which gives what was
// written there.
class StandardErrorFile {
 public:
  explicit StandardErrorFile(const QString& path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~StandardErrorFile() { Restore(); }
  StandardErrorFile(const StandardErrorFile&) = delete;
  StandardErrorFile& operator=(const StandardErrorFile&) = delete;

  QByteArray Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    return ReadTestFile(path_);
  }

 private:
  QString path_;
  int saved_ = -1;
};

// Runs the extraction over domains, answering its closing message.
QStringList RunWindow(const QByteArray& domains) {
  WriteText(Control::kDomainBox, QByteArray(domains).replace("\n", "\r\n").toStdString());
  ModalScript script({PressOk});
  QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
  return script.problems;
}

}  // namespace

class WindowStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TakeExportWindow(domainList_); }
  void cleanupTestCase() { ResetExportWindow(domainList_); }
  void init() {
    ResetExportWindow(domainList_);
    // As at start-up; each run then reads the settings, and so its store,
    // again.
    LoadWindowSettings();
  }

  void runsAreRecordedBesideABatchRun() {
    SampleService service;
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    QTemporaryDir data;
    ScopedEnv noSettings("XDG_CONFIG_HOME", data.filePath("config").toStdString());
    ScopedEnv store("XDG_DATA_HOME", data.path().toStdString());
    const QString db = data.filePath("ruziduz/harvest.db");

    // A batch run into the same store, started first and going on while
    // the window's paced run writes its pages.
    QByteArray batchList;
    for (int i = 0; i < 300; ++i) batchList += "batch-" + QByteArray::number(i) + ".com\n";
    QProcess batch;
    batch.start(RUZIDUZ_CLI_PATH, {"-q", "-j", "2", "--db", db});
    batch.write(batchList);
    batch.closeWriteChannel();
    QVERIFY(batch.waitForStarted());

    QCOMPARE(RunWindow("short-1.test\nshort-2.test\nbadutf8.test\nshort-3.test\n"), QStringList());
    QTemporaryDir folder;
    ClickExport(folder.filePath("window"));
    const QByteArray exported = ReadTestFile(folder.filePath("window.txt"));
    // It may have ended while the window's run pumped events.
    if (batch.state() != QProcess::NotRunning) QVERIFY(batch.waitForFinished(120000));
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.exitCode(), 0);

    int exitCode = -1;
    const QByteArray runs = Cli({"runs", "--db", db, "--tsv"}, &exitCode);
    QCOMPARE(exitCode, 0);
    const QList<QByteArray> rows = runs.split('\n');
    QCOMPARE(rows.size(), 4);  // the header, two runs, and the end of the last line
    const auto row = [&](const QByteArray& program) -> QList<QByteArray> {
      for (const QByteArray& r : rows) {
        const QList<QByteArray> fields = r.split('\t');
        if (fields.size() == 8 && fields[2] == program) return fields;
      }
      return {};
    };
    // The window's run: its four domains, badutf8.test's page failed (its
    // body is not UTF-8), so partial; the batch run's 300 domains all
    // read.
    QCOMPARE(row("window").value(3), QByteArray("4"));
    QCOMPARE(row("window").value(5), QByteArray("1"));
    QCOMPARE(row("window").value(7), QByteArray("partial"));
    QCOMPARE(row("cli").value(3), QByteArray("300"));
    QCOMPARE(row("cli").value(7), QByteArray("finished"));
    // Written out again, the window's run is what its export saved.
    const QByteArray shown = Cli({"show", row("window").value(0), "--db", db}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(shown, exported);
  }

  void aStoreThatCannotBeOpenedNeverStopsTheWindow_data() { AddTableRows(kUnusableStores); }

  void aStoreThatCannotBeOpenedNeverStopsTheWindow() {
    const UnusableStoreRow& c = FetchTableRow(kUnusableStores);
    SampleService service;
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath("ruziduz"));
    QVERIFY(WriteTestFile(data.filePath("ruziduz/harvest.db"), QByteArray(5000, 'n')));
    ScopedEnv settings("XDG_CONFIG_HOME", data.filePath("config").toStdString());
    ScopedEnv store("XDG_DATA_HOME", data.path().toStdString());
    // A server that takes connections and never says a word.
    const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(bind(silent, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(silent, 4) == 0 &&
            getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const QByteArray name =
        QByteArray(c.store).replace("SILENT", QByteArray::number(ntohs(address.sin_port)));
    if (!name.isEmpty()) {
      QVERIFY(QDir(data.path()).mkpath("config/ruziduz"));
      QVERIFY(WriteTestFile(data.filePath("config/ruziduz/ruziduz.conf"),
                            "[store]\npath = " + name + "\n"));
    }

    // The longest the window went without answering its events.
    QElapsedTimer sinceTick;
    qint64 longestStill = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestStill = std::max(longestStill, sinceTick.restart()); });
    ticks.start(20);
    sinceTick.start();

    // Nothing is made in place of a store the window cannot open: not in
    // the folder it started in, nor beside its settings.
    const QStringList startedIn = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    const QStringList besideSettings =
        QDir(data.filePath("config/ruziduz")).entryList(QDir::AllEntries | QDir::Hidden);
    // Standard error into a file for the two runs.
    StandardErrorFile errFile(data.filePath("stderr"));
    const QStringList first = RunWindow("short-1.test\n");
    const Text shown = ReadText(Control::kKeywordBox);
    const QStringList second = RunWindow("short-2.test\n");
    const QByteArray err = errFile.Restore();
    ticks.stop();
    close(silent);

    QCOMPARE(first, QStringList());
    QCOMPARE(second, QStringList());
    QVERIFY(!shown.empty());
    QVERIFY(ExtractionFinished);
    QVERIFY2(err.startsWith("ruziduz: harvest store not used: ") && err.contains(c.reason) &&
                 err.count('\n') == 1 && !err.contains("far-pw"),
             err);
    QCOMPARE(ReadTestFile(data.filePath("ruziduz/harvest.db")), QByteArray(5000, 'n'));
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), startedIn);
    QCOMPARE(QDir(data.filePath("config/ruziduz")).entryList(QDir::AllEntries | QDir::Hidden),
             besideSettings);
    // Well under the 10 s a batch command waits for a server.
    QVERIFY2(longestStill < 5000, QByteArray::number(longestStill));
  }

  void aServerLostMidRunIsGivenUpWithoutHoldingTheWindow() {
    PostgresServer server;
    if (!server.unavailable().empty()) QSKIP(server.unavailable().c_str());
    QVERIFY(server.CreateDatabase("window_runs"));
    SampleService service;
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath("config/ruziduz"));
    QVERIFY(WriteTestFile(
        data.filePath("config/ruziduz/ruziduz.conf"),
        "[store]\npath = " + QByteArray::fromStdString(server.Uri("window_runs")) + "\n"));
    ScopedEnv settings("XDG_CONFIG_HOME", data.filePath("config").toStdString());
    ScopedEnv store("XDG_DATA_HOME", data.path().toStdString());

    // Once the first page is in the store, the server goes away; the window
    // is watched for standing still from then on.
    const char kPagesSql[] = "SELECT position || '/' || page FROM pages";
    std::vector<std::string> committed;
    QElapsedTimer sinceTick;
    qint64 longestStill = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      if (committed.empty()) {
        committed = server.Column("window_runs", kPagesSql);
        if (!committed.empty() && server.Stop()) sinceTick.start();
        return;
      }
      longestStill = std::max(longestStill, sinceTick.restart());
    });
    ticks.start(20);

    StandardErrorFile errFile(data.filePath("stderr"));
    const QStringList problems = RunWindow("a.com\nb.com\nx.cn\nwww.example.com\n");
    const Text shown = ReadText(Control::kKeywordBox);
    const QByteArray err = errFile.Restore();
    ticks.stop();

    QCOMPARE(problems, QStringList());
    QVERIFY(!committed.empty());
    QVERIFY(sinceTick.isValid());
    QVERIFY(!shown.empty());
    QVERIFY(ExtractionFinished);
    QVERIFY2(err.startsWith("ruziduz: harvest store not used: postgresql://") &&
                 err.count('\n') == 1 && !err.contains(PostgresServer::kPassword),
             err);
    // Well under the 60 s a batch command waits for a lost server.
    QVERIFY2(longestStill < 5000, QByteArray::number(longestStill));
    // Back, the server still holds what was committed before it went.
    QVERIFY(server.Start());
    const std::vector<std::string> kept = server.Column("window_runs", kPagesSql);
    for (const std::string& page : committed) {
      QVERIFY2(std::find(kept.begin(), kept.end(), page) != kept.end(), page.c_str());
    }
  }

 private:
  Text domainList_;
};

REGISTER_GUI_TEST(WindowStoreTest);

#include "window_store_test.moc"
