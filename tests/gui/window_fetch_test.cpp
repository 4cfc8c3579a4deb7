// The window's runs under the fetch policy of the settings file: a flaky
// service is harvested whole, and the final status line names the pages that
// failed after their tries, while a run without failures shows the total
// exactly as before.
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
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
};

// Each short domain is one page of two keywords; nosuch.test is a 404.
const RunRow kRunRows[] = {
    {"no failure: the old text", 0, "short-1.test", "本次提取,共得关键字2条！"},
    {"a failed page is counted", 0, "short-1.test\r\nnosuch.test\r\nshort-2.test",
     "本次提取,共得关键字4条！ 1个页面失败"},
    {"two failed pages", 0, "nosuch.test\r\nnosuch.test", "本次提取,共得关键字0条！ 2个页面失败"},
    {"a flaky service harvested whole", 0.3,
     "short-1.test\r\nshort-2.test\r\nshort-3.test\r\nshort-4.test\r\nshort-5.test",
     "本次提取,共得关键字10条！"},
};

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
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath("ruziduz"));
    // Ten retries: a flaky page fails for good about once in 200,000.
    const QByteArray conf = "[service]\nrank_host=127.0.0.1:" + QByteArray::number(service.port()) +
                            "\n[fetch]\nretries = 10\n";
    QVERIFY(WriteTestFile(config.filePath("ruziduz/ruziduz.conf"), conf));
    ScopedEnv settings("XDG_CONFIG_HOME", config.path().toStdString());
    LoadWindowSettings();
    QVERIFY(WindowFetchSettings());
    QCOMPARE(WindowFetchSettings()->retries, 10);

    WriteText(Control::DomainBox, r.domains);
    ModalScript script({PressOk});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
    QCOMPARE(script.problems, QStringList());
    QCOMPARE(WindowControl<QLabel>("标签3")->text(), QString::fromUtf8(r.status));
  }
};

REGISTER_GUI_TEST(WindowFetchTest);

#include "window_fetch_test.moc"
