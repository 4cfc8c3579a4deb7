// The window's own menu in the real main window: a right-click on the form's
// background, a button or a label shows it, one in an edit box shows the
// box's own menu. Each item is chosen from it with a store, settings and
// data folders of the test's own, and a desktop that only writes down what
// it is handed (a handler of file URLs).
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "harvest/service_settings.h"
#include "host/host.h"
#include "store/harvest_store.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_literal.h"

namespace {

// One stored page: the domain's first, with its keywords (UTF-8 literals,
// stored as GBK).
PageResult Page(const Text& domain, std::initializer_list<const char*> keywords) {
  PageResult page;
  page.request = {domain, 1, "http://rank.example.com/baidu/" + domain + "/"};
  for (const char* keyword : keywords) page.keywords.push_back(Gbk(keyword));
  page.furtherPages = 0;
  return page;
}

// Records a finished run of one page a domain; gives its id, 0 on failure.
std::int64_t StoreRun(HarvestStore& store, const std::vector<PageResult>& pages) {
  std::vector<Text> domains;
  for (const PageResult& page : pages) domains.push_back(page.request.domain);
  const Result<std::int64_t> run = store.BeginRun({kProgramWindow, {}, domains, ""});
  if (!run) return 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!store.RecordPage(*run, i, pages[i], 200)) return 0;
  }
  if (!store.EndRun(*run, RunEnd::kFinished)) return 0;
  return *run;
}

// What the menu item opened, as "name of the menu shown" then the chosen
// item's work: the test waits for the popup, presses the item's row and the
// script answers the boxes that follow.
struct MenuOutcome {
  bool shown = false;  // a popup menu showed
  QString menu;        // its object name
  QStringList transcript;
};

// Right-clicks target in its middle; from the popup that shows, chooses
// caption (UTF-8), or closes it with Esc when caption is null.
MenuOutcome RightClick(QWidget* target, const char* caption,
                       const std::optional<QString>& savePath = std::nullopt) {
  MenuOutcome outcome;
  ModalScript script({Answer(savePath, outcome.transcript), Answer(savePath, outcome.transcript),
                      Answer(savePath, outcome.transcript)});
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    outcome.shown = true;
    outcome.menu = menu->objectName();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (caption && action->text() == QString::fromUtf8(caption)) chosen = action;
    }
    if (!chosen) return QTest::keyClick(menu, Qt::Key_Escape);
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  poll.start(20);
  const QPoint middle = target->rect().center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, middle, target->mapToGlobal(middle));
  QApplication::sendEvent(target, &click);
  // An edit box's own menu pops up without waiting for the choice.
  QTest::qWaitFor([&outcome] { return outcome.shown; }, 5000);
  outcome.transcript << script.problems;
  return outcome;
}

}  // namespace

class WindowMenuTest : public QObject {
  Q_OBJECT

 public slots:
  // The desktop's "open" action for files and folders.
  void OpenedByDesktop(const QUrl& url) { opened_ << url.toLocalFile(); }

 private slots:
  void initTestCase() {
    TakeExportWindow(domainList_);
    QDesktopServices::setUrlHandler("file", this, "OpenedByDesktop");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("file");
    ResetExportWindow(domainList_);
  }

  void init() {
    ResetExportWindow(domainList_);
    opened_.clear();
    folder_ = std::make_unique<QTemporaryDir>();
    config_ =
        std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", folder_->filePath("config").toStdString());
    data_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", folder_->filePath("data").toStdString());
    language_ = std::make_unique<ScopedEnv>("LC_ALL", "zh_CN.UTF-8");
  }

  void cleanup() {
    language_.reset();
    data_.reset();
    config_.reset();
    folder_.reset();
  }

  void backgroundButtonsAndLabelsShowTheMenuEditBoxesTheirOwn_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("windowMenu");
    QTest::newRow("background") << "MainWindow" << true;
    QTest::newRow("button") << QString::fromUtf8("按钮1") << true;
    QTest::newRow("label") << QString::fromUtf8("标签1") << true;
    QTest::newRow("domain box") << QString::fromUtf8("编辑框1") << false;
    QTest::newRow("keyword box") << QString::fromUtf8("编辑框2") << false;
  }

  void backgroundButtonsAndLabelsShowTheMenuEditBoxesTheirOwn() {
    QFETCH(QString, control);
    QFETCH(bool, windowMenu);
    QWidget* target =
        control == "MainWindow" ? MainWindowWidget() : WindowControl(control.toUtf8().constData());
    QVERIFY(target);
    // An edit box takes its right-clicks in its viewport, as a mouse gives them.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) target = edit->viewport();
    const MenuOutcome outcome = RightClick(target, nullptr);
    QVERIFY(outcome.shown);
    QCOMPARE(outcome.menu == "WindowMenu", windowMenu);
  }

  void reportWithoutARunSaysSo() {
    const MenuOutcome outcome = RightClick(MainWindowWidget(), "查看报告");
    QCOMPARE(outcome.transcript,
             QStringList{MessageEntry("提示", "还没有提取记录：提取一次后再来。", "information")});
    QVERIFY(opened_.isEmpty());
  }

  // The run whose list holds the box's domains, else the newest; the file
  // beside the store is that run's report, and the browser gets it.
  void reportIsTheRunOfTheBoxsDomains_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<int>("run");  // 1 older, 2 newer
    QTest::newRow("a domain of the older run") << QByteArray("a.example") << 1;
    QTest::newRow("both runs' domain") << QByteArray("c.example") << 2;
    QTest::newRow("a domain of no run") << QByteArray("z.example") << 2;
    QTest::newRow("older run's whole list") << QByteArray("c.example\r\na.example\r\n") << 1;
  }

  void reportIsTheRunOfTheBoxsDomains() {
    QFETCH(QByteArray, box);
    QFETCH(int, run);
    const std::string db = folder_->filePath("data/ruziduz/harvest.db").toStdString();
    std::int64_t ids[2] = {};
    {
      auto store = HarvestStore::Open(db, HarvestStore::Access::kReadWrite);
      QVERIFY2(store, store ? "" : store.reason().c_str());
      ids[0] =
          StoreRun(**store, {Page("a.example", {"旧词"}), Page("c.example", {"共同", "旧词"})});
      ids[1] =
          StoreRun(**store, {Page("b.example", {"新词"}), Page("c.example", {"共同", "新词"})});
      QVERIFY(ids[0] && ids[1]);
    }
    WriteText(Control::kDomainBox, box.toStdString());
    const MenuOutcome outcome = RightClick(MainWindowWidget(), "查看报告");
    QVERIFY2(outcome.transcript.isEmpty(), qPrintable(outcome.transcript.join('\n')));
    const QString report =
        folder_->filePath(QStringLiteral("data/ruziduz/reports/run-%1.html").arg(ids[run - 1]));
    QCOMPARE(opened_, QStringList{report});
    const QByteArray page = ReadTestFile(report);
    QVERIFY(page.startsWith("<!DOCTYPE html>"));
    QVERIFY(page.contains(run == 1 ? "旧词" : "新词"));
    QVERIFY(!page.contains(run == 1 ? "新词" : "a.example"));
  }

  void excelExportWritesTheNewestRunAsAWorkbook() {
    const std::string db = folder_->filePath("data/ruziduz/harvest.db").toStdString();
    {
      auto store = HarvestStore::Open(db, HarvestStore::Access::kReadWrite);
      QVERIFY(store);
      QVERIFY(StoreRun(**store, {Page("a.example", {"旧词"})}));
      QVERIFY(StoreRun(**store, {Page("b.example", {"=1+1", "新词"})}));
    }
    const QString chosen = folder_->filePath("keywords");
    const MenuOutcome outcome = RightClick(MainWindowWidget(), "导出Excel…", chosen);
    QCOMPARE(outcome.transcript,
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon")}));
    QProcess read;
    read.start("/usr/bin/python3", {RUZIDUZ_READ_WORKBOOK, chosen + ".xlsx"});
    QVERIFY(read.waitForFinished(60000));
    if (read.exitCode() == 3) QSKIP("openpyxl is not installed");
    const QString sheets = QString::fromUtf8(read.readAllStandardOutput());
    QVERIFY2(sheets.contains(QString::fromUtf8("b.example\t1\t=1+1\nb.example\t1\t新词\n")),
             qPrintable(sheets));
    QVERIFY(!sheets.contains("a.example"));
  }

  void settingsStartFromACommentedTemplateAndAreNeverOverwritten() {
    const QString settings = folder_->filePath("config/ruziduz/ruziduz.conf");
    QCOMPARE(RightClick(MainWindowWidget(), "设置…").transcript, QStringList());
    QCOMPARE(opened_, QStringList{settings});
    QCOMPARE(QByteArray::fromStdString(ReadText(Control::kStatusLine)),
             QByteArray::fromStdString(Gbk("设置文件已打开：保存后，下次提取时生效。")));
    const QByteArray made = ReadTestFile(settings);
    QVERIFY(made.contains("# 排名页面所在的主机"));
    for (const SettingName& name : SettingNames()) {
      QVERIFY2(made.contains("\r\n# " + QByteArray::fromStdString(std::string(name.key)) + " = "),
               name.key.data());
    }

    QVERIFY(WriteTestFile(settings, "[fetch]\nretries = 5\n"));
    QCOMPARE(RightClick(MainWindowWidget(), "设置…").transcript, QStringList());
    QCOMPARE(ReadTestFile(settings), QByteArray("[fetch]\nretries = 5\n"));
  }

  void dataFolderOpensTheSettingsAndStoreFolders() {
    QCOMPARE(RightClick(MainWindowWidget(), "打开数据文件夹").transcript, QStringList());
    const QStringList folders = {folder_->filePath("config/ruziduz"),
                                 folder_->filePath("data/ruziduz")};
    QCOMPARE(opened_, folders);
    for (const QString& folder : folders) QVERIFY(QFileInfo(folder).isDir());
  }

  void aboutShowsTheVersionAndThePlaces() {
    const MenuOutcome outcome = RightClick(MainWindowWidget(), "关于");
    QCOMPARE(outcome.transcript.size(), 1);
    const QString expected =
        QString::fromUtf8(
            "关于|Ruziduz网站关键词提取工具 %1\n\n设置文件：%2\n数据库：%"
            "3\n报告文件夹：%4|information")
            .arg(RUZIDUZ_TEST_VERSION, folder_->filePath("config/ruziduz/ruziduz.conf"),
                 folder_->filePath("data/ruziduz/harvest.db"),
                 folder_->filePath("data/ruziduz/reports"));
    QCOMPARE(outcome.transcript.front(), expected);
  }

 private:
  Text domainList_;
  QStringList opened_;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<ScopedEnv> config_;
  std::unique_ptr<ScopedEnv> data_;
  std::unique_ptr<ScopedEnv> language_;
};

REGISTER_GUI_TEST(WindowMenuTest);
#include "window_menu_test.moc"
