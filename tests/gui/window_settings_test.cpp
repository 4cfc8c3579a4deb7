// The window takes the ranking service's hosts from the user's settings
// file: a good file points its runs elsewhere, a bad one is reported on
// stderr and the built-in names stay; the file is read again before each
// run.
#include <fcntl.h>
#include <unistd.h>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "app/window_settings.h"
#include "harvest/service_hosts.h"
#include "host/host.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

namespace {

struct HostsRow {
  const char* name;
  const char* file;  // contents of ruziduz.conf; null: no file
  const char* rankHost;
  const char* keywordHost;
  const char* complaint;  // a piece of what stderr says; "" for nothing
};

const HostsRow kHostsRows[] = {
    {"no settings file", nullptr, "rank.example.com", "keyword.example.com", ""},
    {"both hosts", "[service]\nrank_host=127.0.0.1:8080\nkeyword_host=kw.test\n", "127.0.0.1:8080",
     "kw.test", ""},
    {"rank host alone", "[service]\nrank_host = r.test\n", "r.test", "keyword.example.com", ""},
    {"bad host keeps the built-in names", "[service]\nrank_host=evil.test/x\n", "rank.example.com",
     "keyword.example.com", "evil.test/x"},
};

// Runs LoadWindowSettings with stderr going to a file; gives what it wrote.
QByteArray LoadCapturingStderr(const QString& stderrPath) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int file = open(stderrPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  LoadWindowSettings();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return ReadTestFile(stderrPath);
}

}  // namespace

class WindowHostsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    ScopedEnv noSettings("XDG_CONFIG_HOME", folder_.path().toStdString() + "/none");
    LoadWindowSettings();
  }

  void settingsFileChoosesTheHosts_data() { AddTableRows(kHostsRows); }

  void settingsFileChoosesTheHosts() {
    const HostsRow& row = FetchTableRow(kHostsRows);
    QTemporaryDir config;
    if (row.file) {
      QVERIFY(QDir(config.path()).mkpath("ruziduz"));
      QVERIFY(WriteTestFile(config.filePath("ruziduz/ruziduz.conf"), row.file));
    }
    ScopedEnv settings("XDG_CONFIG_HOME", config.path().toStdString());
    const QByteArray complaint = LoadCapturingStderr(folder_.filePath("stderr"));
    QCOMPARE(WindowHosts().rankHost, std::string(row.rankHost));
    QCOMPARE(WindowHosts().keywordHost, std::string(row.keywordHost));
    if (*row.complaint) {
      QVERIFY2(complaint.startsWith("ruziduz: ") && complaint.contains(row.complaint), complaint);
    } else {
      QCOMPARE(complaint, QByteArray());
    }
  }

  // With the service's own address as the rank host, a run reaches it
  // directly, with no proxy.
  void aRunGoesToTheRankHostOfTheSettings() {
    SampleService service;
    ScopedEnv noProxy("http_proxy", std::nullopt);
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath("ruziduz"));
    const QByteArray conf = "[service]\nrank_host=127.0.0.1:" + QByteArray::number(service.port());
    QVERIFY(WriteTestFile(config.filePath("ruziduz/ruziduz.conf"), conf));
    ScopedEnv settings("XDG_CONFIG_HOME", config.path().toStdString());
    LoadWindowSettings();

    WriteText(Control::kDomainBox, "b.com");  // one page of twelve keywords
    ModalScript script({PressOk});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(WindowControl<QLabel>("标签3")->text(),
             QString::fromUtf8("本次提取,共得关键字12条！"));
  }

  // A user who edits the settings between two runs sees the edit at the
  // next run, without opening the window again: a new rank host takes the
  // run's requests; a file broken meanwhile is told once, in a box before
  // the run, which goes on with the built-in names.
  void eachRunReadsTheSettingsAgain() {
    SampleService first({.log = true});
    SampleService second({.log = true});
    ScopedEnv noProxy("http_proxy", std::nullopt);
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath("ruziduz"));
    const QString conf = config.filePath("ruziduz/ruziduz.conf");
    const auto rankHost = [](const SampleService& service) {
      return "[service]\nrank_host=127.0.0.1:" + QByteArray::number(service.port()) + "\n";
    };
    QVERIFY(WriteTestFile(conf, rankHost(first)));
    ScopedEnv settings("XDG_CONFIG_HOME", config.path().toStdString());
    LoadWindowSettings();  // as at start-up
    // One click on 按钮1 for b.com, one page of twelve keywords: the message
    // boxes it showed, then its status line.
    const auto run = [] {
      QStringList transcript;
      const ModalScript::Step record = [&transcript](QWidget* modal) {
        transcript << TranscriptEntry(modal);
        PressOk(modal);
      };
      ModalScript script(std::vector<ModalScript::Step>(2, record));
      WriteText(Control::kDomainBox, "b.com");
      QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
      return transcript << script.problems << WindowControl<QLabel>("标签3")->text();
    };
    const QStringList finished = {MessageEntry("提示", "提取完毕！", "information"),
                                  QString::fromUtf8("本次提取,共得关键字12条！")};

    QCOMPARE(run(), finished);
    QCOMPARE(first.Requests().size(), std::size_t{1});
    QVERIFY(WriteTestFile(conf, rankHost(second)));
    QCOMPARE(run(), finished);
    QCOMPARE(first.Requests().size(), std::size_t{1});
    QCOMPARE(second.Requests().size(), std::size_t{1});

    // The built-in rank host, reached through the second service as proxy.
    ScopedEnv proxy("http_proxy", second.proxyUrl());
    QVERIFY(WriteTestFile(conf, "[service]\nrank_host=evil.test/x\n"));
    const QStringList broken = run();
    QCOMPARE(broken.size(), 3);
    QVERIFY2(broken[0].startsWith(QString::fromUtf8("设置有误|设置文件有误，已用内置设置：\n")) &&
                 broken[0].contains("evil.test/x"),
             qPrintable(broken[0]));
    QCOMPARE(broken.mid(1), finished);
    QCOMPARE(run(), finished);
    QCOMPARE(second.Requests().size(), std::size_t{3});
    QVERIFY(second.Requests().back().target.starts_with("http://" + std::string(RankHost) + "/"));
  }

 private:
  QTemporaryDir folder_;
};

REGISTER_GUI_TEST(WindowHostsTest);

#include "window_settings_test.moc"
