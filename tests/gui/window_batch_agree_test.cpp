// The window and the batch command harvest the same keywords: a run in the
// window over a list, then its export, gives the very bytes ruziduz-cli
// writes for the same list against the same service.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/globals.h"
#include "host/host.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

class WindowBatchAgreeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TakeExportWindow(domainList_); }
  void cleanupTestCase() { ResetExportWindow(domainList_); }

  void windowExportEqualsBatchOutput() {
    ResetExportWindow(domainList_);
    SampleService service;
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    // Normal domains of one to three pages, a keyword spanning lines
    // (unclosed.test), an error page with keywords and a body that does not
    // convert.
    const QByteArray domains =
        "www.example.com\nunclosed.test\nerror500.test\nb.com\n"
        "badutf8.test\nx.cn\n";
    WriteText(Control::kDomainBox, QByteArray(domains).replace("\n", "\r\n").toStdString());
    {
      ModalScript script({PressOk});
      QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
      QCOMPARE(script.problems, QStringList());
    }
    QTemporaryDir folder;
    ClickExport(folder.filePath("window"));
    const QByteArray exported = ReadTestFile(folder.filePath("window.txt"));
    QVERIFY(exported.count("\r\n") > 50);

    QProcess batch;
    batch.start(RUZIDUZ_CLI_PATH, {"-q"});
    batch.write(domains);
    batch.closeWriteChannel();
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), 1);  // error500.test and badutf8.test failed
    QCOMPARE(batch.readAllStandardOutput(), exported);
  }

 private:
  Text domainList_;
};

REGISTER_GUI_TEST(WindowBatchAgreeTest);

#include "window_batch_agree_test.moc"
