// The link buttons (按钮3, 按钮4, 按钮5) in the real main window hand their
// address to the desktop, also while a run is paused between two keywords,
// when the export works as well and the run then goes on to its end, and
// while a request waits for its answer.
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

#include "app/globals.h"
#include "app/link_buttons.h"
#include "host/host.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

namespace {

// What the desktop gets for an address: a scheme is kept, anything else is
// taken for a web address.
struct SchemeRow {
  const char* name;
  const char* address;
  const char* opened;
};

const SchemeRow kSchemeRows[] = {
    {"www. host name", "www.example.org", "http://www.example.org"},
    {"other host name", "bbs.example.org", "http://bbs.example.org"},
    {"host name and path", "bbs.example.org/t?id=1", "http://bbs.example.org/t?id=1"},
    {"host name and port", "localhost:8080/x", "http://localhost:8080/x"},
    {"chat address", "tencent://message/?uin=10000", "tencent://message/?uin=10000"},
    {"upper-case scheme", "HTTPS://example.org", "HTTPS://example.org"},
    {"scheme without slashes", "mailto:a@example.org", "mailto:a@example.org"},
    {"scheme with + - .", "svn+ssh.x-y://h", "svn+ssh.x-y://h"},
    {"GBK before the colon", "\xD6\xD0:x", "http://\xD6\xD0:x"},
    {"digit first", "1x:y", "http://1x:y"},
    {"nothing", "", ""},
};

}  // namespace

class LinkButtonsTest : public QObject {
  Q_OBJECT

 public slots:
  // Receives what the link buttons hand to the desktop.
  void OpenedByDesktop(const QUrl& url) { opened_ << url.toString(); }

 private slots:
  void initTestCase() {
    TakeExportWindow(domainList_);
    QDesktopServices::setUrlHandler("http", this, "OpenedByDesktop");
    QDesktopServices::setUrlHandler("tencent", this, "OpenedByDesktop");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("tencent");
    init();
  }

  void init() {
    ResetExportWindow(domainList_);
    opened_.clear();
  }

  void linkButtonsHandTheirAddressToTheDesktop_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("address");
    QTest::newRow("home page") << QString::fromUtf8("按钮5") << "http://www.example.org";
    QTest::newRow("contact") << QString::fromUtf8("按钮3") << "tencent://message/?uin=10000";
    QTest::newRow("forum") << QString::fromUtf8("按钮4") << "http://bbs.example.org";
  }

  void linkButtonsHandTheirAddressToTheDesktop() {
    QFETCH(QString, button);
    QFETCH(QString, address);
    QWidget* widget = WindowControl(button.toUtf8().constData());
    ModalScript nothingShown({});
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseClick(widget, Qt::LeftButton);  // again: nothing remembers the first
    QCOMPARE(opened_, (QStringList{address, address}));
    QCOMPARE(nothingShown.problems, QStringList());
  }

  void everyAddressGetsAScheme_data() { AddTableRows(kSchemeRows); }

  void everyAddressGetsAScheme() {
    const SchemeRow& row = FetchTableRow(kSchemeRows);
    QCOMPARE(QByteArray::fromStdString(WithWebScheme(row.address)), QByteArray(row.opened));
  }

  // A first run completes; a second one is paused between two keywords: the
  // export saves what is shown so far, the link buttons work, and then the
  // run goes on to its end.
  void exportAndLinksDuringALaterRunsPause() {
    SampleService service;
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    QTemporaryDir temp;
    WriteText(Control::kDomainBox, kRunDomain);
    const QString finished = MessageEntry("提示", "提取完毕！", "information");
    {
      QStringList transcript;
      ModalScript script({Answer(std::nullopt, transcript)});
      QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);
      QCOMPARE(transcript + script.problems, QStringList{finished});
    }
    const size_t shownByTheFirstRun = ReadText(Control::kKeywordBox).size();

    // Once the first keyword is shown, the run is in its pause: export, then
    // the three link buttons.
    QByteArray shownAtExport;
    QTimer watch;
    ExportAndLinksOnceReady(
        watch, [&] { return ReadText(Control::kKeywordBox).size() != shownByTheFirstRun; },
        [&] { shownAtExport = QByteArray::fromStdString(ReadText(Control::kKeywordBox)); });
    QStringList transcript;
    const std::optional<QString> path = temp.filePath("during");
    ModalScript script(
        {Answer(path, transcript), Answer(path, transcript), Answer(path, transcript)});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);

    QCOMPARE(transcript + script.problems,
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon"), finished}));
    QCOMPARE(ReadTestFile(temp.filePath("during.txt")), shownAtExport);
    QCOMPARE(opened_, (QStringList{"http://www.example.org", "tencent://message/?uin=10000",
                                   "http://bbs.example.org"}));
    const QByteArray shownAtEnd = QByteArray::fromStdString(ReadText(Control::kKeywordBox));
    QVERIFY2(shownAtEnd.startsWith(shownAtExport) && shownAtEnd.size() > shownAtExport.size(),
             "the run did not go on after the export");
  }

  // A request that the service never answers holds the run for its 20-second
  // limit; meanwhile the window answers: the status line names the domain,
  // the export saves what the box holds and the link buttons work.
  void exportLinksAndStatusDuringARequest() {
    SampleService service(SampleService::Options{.log = true});
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    QTemporaryDir temp;
    ExtractionFinished = true;  // as after an earlier run
    WriteText(Control::kKeywordBox, "kept\r\n");
    WriteText(Control::kDomainBox, "hang.test");

    QString statusDuringRequest;
    QTimer watch;
    ExportAndLinksOnceReady(
        watch, [&] { return !service.Requests().empty(); },
        [&] { statusDuringRequest = WindowControl<QLabel>("标签3")->text(); });
    QStringList transcript;
    const std::optional<QString> path = temp.filePath("waiting");
    ModalScript script(
        {Answer(path, transcript), Answer(path, transcript), Answer(path, transcript)});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);

    QCOMPARE(statusDuringRequest,
             QString::fromUtf8("当前域名:hang.test     当前提取的关键词页面:1"));
    QCOMPARE(transcript + script.problems,
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon"),
                          MessageEntry("提示", "提取完毕！", "information")}));
    QCOMPARE(ReadTestFile(temp.filePath("waiting.txt")), QByteArray("kept\r\n"));
    QCOMPARE(opened_, (QStringList{"http://www.example.org", "tencent://message/?uin=10000",
                                   "http://bbs.example.org"}));
  }

 private:
  // Polls from `watch` until no modal widget is open and ready() holds; then
  // calls record() and clicks the export and the three link buttons.
  void ExportAndLinksOnceReady(QTimer& watch, std::function<bool()> ready,
                               std::function<void()> record) {
    connect(&watch, &QTimer::timeout, this, [&watch, ready, record] {
      if (QApplication::activeModalWidget() || !ready()) return;
      watch.stop();
      record();
      for (const char* name : {"按钮2", "按钮5", "按钮3", "按钮4"}) {
        QTest::mouseClick(WindowControl(name), Qt::LeftButton);
      }
    });
    watch.start(20);
  }

  // One page of twelve keywords at the sample service.
  static inline const Text kRunDomain = "b.com";

  Text domainList_;
  QStringList opened_;
};

REGISTER_GUI_TEST(LinkButtonsTest);

#include "link_buttons_test.moc"
