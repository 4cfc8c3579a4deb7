// The window's runs under the fetch policy of the settings file: a flaky
// service is harvested whole; the final status line counts the pages that
// failed after their tries and the completion message lists them, while a
// run without failures shows the total and the message exactly as before;
// while the service asks the run to wait, the status line says so.
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/window_settings.h"
#include "host/host.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

namespace {

struct RunRow {
  const char* name;
  double flaky;
  const char* domains;  // 编辑框1, lines separated by CR LF
  const char* status;   // 标签3 at the end
  const char* message;  // the completion message's text
};

// Each short domain is one page of two keywords; nosuch.test is a 404.
const RunRow kRunRows[] = {
    {"no failure: the old text", 0, "short-1.test", "本次提取,共得关键字2条！", "提取完毕！"},
    {"a failed page is counted and listed", 0, "short-1.test\r\nnosuch.test\r\nshort-2.test",
     "本次提取,共得关键字4条！ 1个页面失败", "提取完毕！\n\nnosuch.test 第1页: HTTP 404"},
    {"two failed pages", 0, "nosuch.test\r\nnosuch.test", "本次提取,共得关键字0条！ 2个页面失败",
     "提取完毕！\n\nnosuch.test 第1页: HTTP 404\nnosuch.test 第1页: HTTP 404"},
    {"a flaky service harvested whole", 0.3,
     "short-1.test\r\nshort-2.test\r\nshort-3.test\r\nshort-4.test\r\nshort-5.test",
     "本次提取,共得关键字10条！", "提取完毕！"},
};

// Points the window at service with the settings file's [fetch] lines.
bool UseService(const SampleService& service, const QTemporaryDir& config,
                const QByteArray& fetch) {
  if (!QDir(config.path()).mkpath("ruziduz")) return false;
  const QByteArray conf = "[service]\nrank_host=127.0.0.1:" + QByteArray::number(service.port()) +
                          "\n[fetch]\n" + fetch;
  if (!WriteTestFile(config.filePath("ruziduz/ruziduz.conf"), conf)) return false;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  LoadWindowSettings();
  return WindowFetchSettings().has_value();
}

}  // namespace

class WindowFetchTest : public QObject {
  Q_OBJECT

 private slots:
  void runsUnderThePolicy_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kRunRows)); ++i) QTest::newRow(kRunRows[i].name) << i;
  }

  void runsUnderThePolicy() {
    QFETCH(int, row);
    const RunRow& r = kRunRows[row];
    SampleService service({.flaky = r.flaky});
    ScopedEnv noProxy("http_proxy", std::nullopt);
    ScopedEnv settings("XDG_CONFIG_HOME", std::nullopt);
    QTemporaryDir config;
    // Ten retries: a flaky page fails for good about once in 200,000.
    QVERIFY(UseService(service, config, "retries = 10\n"));
    QCOMPARE(WindowFetchSettings()->retries, 10);

    WriteText(Control::kDomainBox, r.domains);
    QString message;
    ModalScript script({[&message](QWidget* modal) {
      message = TranscriptEntry(modal);
      PressOk(modal);
    }});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(WindowControl<QLabel>("标签3")->text(), QString::fromUtf8(r.status));
    QCOMPARE(message, MessageEntry("提示", r.message, "information"));
  }

  // A service that takes one request a second refuses the second page with
  // a Retry-After: the status line counts the wait down after the page's
  // own text, and shows that text alone again once the wait is over.
  void showsWhatItWaitsFor() {
    SampleService service({.limit = 1});
    ScopedEnv noProxy("http_proxy", std::nullopt);
    ScopedEnv settings("XDG_CONFIG_HOME", std::nullopt);
    QTemporaryDir config;
    QVERIFY(UseService(service, config, "retries = 0\n"));

    QLabel* status = WindowControl<QLabel>("标签3");
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (shown.isEmpty() || shown.back() != status->text()) shown << status->text();
    });
    watch.start(5);
    WriteText(Control::kDomainBox, "short-1.test\r\nshort-2.test\r\nshort-3.test\r\nshort-4.test");
    ModalScript script({PressOk});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
    watch.stop();
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(status->text(), QString::fromUtf8("本次提取,共得关键字8条！"));

    static const QRegularExpression waiting(QString::fromUtf8(
        "^(当前域名:short-\\d\\.test     当前提取的关键词页面:1)  等待服务 \\d+ 秒$"));
    int waits = 0;
    for (int i = 0; i + 1 < shown.size(); ++i) {
      const QRegularExpressionMatch match = waiting.match(shown[i]);
      if (!match.hasMatch()) continue;
      ++waits;
      // The countdown goes on, or the page's own text comes back.
      if (!waiting.match(shown[i + 1]).hasMatch()) QCOMPARE(shown[i + 1], match.captured(1));
    }
    QVERIFY2(waits > 0, qPrintable(shown.join('\n')));
  }

  // A proxy list that cannot be used stops the run: nothing is fetched
  // without the proxies the user asked for, and the box says why.
  void anUnusableProxyListStopsTheRun() {
    SampleService service({.log = true});
    ScopedEnv noProxy("http_proxy", std::nullopt);
    ScopedEnv settings("XDG_CONFIG_HOME", std::nullopt);
    QTemporaryDir config;
    QVERIFY(UseService(service, config, "proxy_list = " + config.filePath("none.txt").toUtf8()));
    QVERIFY(ProxyListUnusable());

    WriteText(Control::kDomainBox, "short-1.test");
    // The box keeps what earlier runs showed: nothing may be added to it.
    const Text shownBefore = ReadText(Control::kKeywordBox);
    QString message;
    ModalScript script({[&message](QWidget* modal) {
      message = TranscriptEntry(modal);
      PressOk(modal);
    }});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
    QCOMPARE(script.problems, QStringList());
    QVERIFY2(message.startsWith(QString::fromUtf8("设置有误|代理列表有误，不能提取：\n")) &&
                 message.contains("none.txt: cannot be opened") && message.endsWith("|error"),
             qPrintable(message));
    QCOMPARE(WindowControl<QLabel>("标签3")->text(), QString::fromUtf8("代理列表有误，不能提取"));
    QCOMPARE(ReadText(Control::kKeywordBox), shownBefore);
    QVERIFY(WindowControl("按钮1")->isEnabled());
    QVERIFY(service.Requests().empty());
    // A list mended and read again lets the run go.
    QVERIFY(UseService(service, config, ""));
    QVERIFY(!ProxyListUnusable());
  }
};

REGISTER_GUI_TEST(WindowFetchTest);

#include "window_fetch_test.moc"
