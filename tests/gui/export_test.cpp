// Keyword export (按钮2) in the real main window: refused before a completed
// run, the name the file gets, the question before a file the dialog did not
// ask about is replaced, the bytes the file holds, and a cancelled second
// export. The real non-native save dialog and the real message boxes are
// answered from a timer while the click runs.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <vector>

#include "app/globals.h"
#include "host/host.h"
#include "tests/gui/export_fixture.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/test_files.h"
#include "tests/gui/window_controls.h"

namespace {

// Types text at the end of 编辑框2 as the user would: ASCII by keys, a line
// feed by the Enter key, any other run of characters committed at once by an
// input method (which keeps a surrogate pair together).
void Type(const QString& text) {
  QWidget* box = WindowControl("编辑框2");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
  QString committed;
  auto commit = [&] {
    if (committed.isEmpty()) return;
    QInputMethodEvent event;
    event.setCommitString(committed);
    QApplication::sendEvent(box, &event);
    committed.clear();
  };
  for (QChar c : text) {
    if (c.unicode() >= 0x80) {
      committed += c;
      continue;
    }
    commit();
    if (c == '\n') {
      QTest::keyClick(box, Qt::Key_Return);
    } else {
      QTest::keyClicks(box, QString(c));
    }
  }
  commit();
}

// An export over files already there. Each question that comes up is the
// save dialog's own ('d', about the name typed) or the export's ('e', about
// the name with ".txt" added), and gets the answer at the same place in
// answers: 'Y'es, 'N'o, Esc ('E') or Enter ('R').
struct ReplaceRow {
  const char* name;
  const char* typed;
  const char* before[2];  // files holding "earlier\r\n"; nullptr ends the list
  const char* questions;
  const char* answers;
  const char* written;  // the file that then holds the box's bytes; nullptr for none
};

const ReplaceRow kReplaceRows[] = {
    {"extended name exists: Yes replaces it",
     "keywords",
     {"keywords.txt"},
     "e",
     "Y",
     "keywords.txt"},
    {"extended name exists: No keeps it", "keywords", {"keywords.txt"}, "e", "N", nullptr},
    {"extended name exists: Esc keeps it", "keywords", {"keywords.txt"}, "e", "E", nullptr},
    {"extended name exists: Enter keeps it", "keywords", {"keywords.txt"}, "e", "R", nullptr},
    {"upper-case TXT gets .txt and the question",
     "KEYWORDS.TXT",
     {"KEYWORDS.TXT.txt"},
     "e",
     "Y",
     "KEYWORDS.TXT.txt"},
    {"only the typed name exists: a new file", "keywords", {"keywords"}, "d", "Y", "keywords.txt"},
    {"both exist: the dialog asks, then the export",
     "keywords",
     {"keywords", "keywords.txt"},
     "de",
     "YY",
     "keywords.txt"},
    {"both exist: No to the export's question",
     "keywords",
     {"keywords", "keywords.txt"},
     "de",
     "YN",
     nullptr},
    {"name ends in txt: the dialog alone asks",
     "keywords.txt",
     {"keywords.txt"},
     "d",
     "Y",
     "keywords.txt"},
};

// Writes the question down in transcript, then answers it as answer says.
ModalScript::Step AnswerQuestion(char answer, QStringList& transcript) {
  return [answer, &transcript](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY2(box, modal->metaObject()->className());
    // The dialog's own question is Qt's text, in whatever language Qt speaks.
    const bool dialogs = box->parentWidget() && qobject_cast<QFileDialog*>(box->parentWidget());
    transcript << (dialogs ? QStringLiteral("the dialog's question") : TranscriptEntry(box));
    if (answer == 'Y' || answer == 'N') {
      // A box that asks nothing has neither button: the test fails, and the
      // script closes the box.
      QAbstractButton* button = box->button(answer == 'Y' ? QMessageBox::Yes : QMessageBox::No);
      QVERIFY2(button, qPrintable("no Yes or No in " + TranscriptEntry(box)));
      return button->click();
    }
    switch (answer) {
      case 'E':
        return QTest::keyClick(box, Qt::Key_Escape);
      case 'R':
        return QTest::keyClick(box, Qt::Key_Return);
    }
    QFAIL("no such answer");
  };
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TakeExportWindow(domainList_); }

  void cleanupTestCase() { ResetExportWindow(domainList_); }

  void init() { ResetExportWindow(domainList_); }

  void refusedBeforeTheFirstCompletedRun() {
    QTemporaryDir temp;
    WriteText(Control::kKeywordBox, "kw\r\n");
    QCOMPARE(ClickExport(temp.filePath("keywords")),
             QStringList{MessageEntry("提示:", "请先查询取得关键词 或 等待提取完成！", "no icon")});
    QCOMPARE(FolderEntries(temp.path()), QStringList());
  }

  void chosenName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "keywords"
                                  << "keywords.txt";
    QTest::newRow("ends in .txt") << "keywords.txt"
                                  << "keywords.txt";
    QTest::newRow("upper case TXT") << "KEYWORDS.TXT"
                                    << "KEYWORDS.TXT.txt";
    QTest::newRow("other extension") << "list.csv"
                                     << "list.csv.txt";
    QTest::newRow("txt without a dot") << "mytxt"
                                       << "mytxt";
  }

  void chosenName() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir temp;
    ExtractionFinished = true;
    WriteText(Control::kKeywordBox, "kw\r\n");

    // The dialog asks nothing: the name chosen in it does not exist.
    QStringList nameFilters;
    QCOMPARE(ClickExport(temp.filePath(typed), &nameFilters),
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon")}));
    QCOMPARE(FolderEntries(temp.path()), QStringList{written});
    QCOMPARE(ReadTestFile(temp.filePath(written)), QByteArray("kw\r\n"));
    QVERIFY2(nameFilters.join(';').contains("*.txt"), qPrintable(nameFilters.join(';')));
  }

  void replaceOnlyWhenAsked_data() { AddTableRows(kReplaceRows); }

  void replaceOnlyWhenAsked() {
    const ReplaceRow& row = FetchTableRow(kReplaceRows);
    QTemporaryDir temp;
    QStringList expectedEntries;
    for (const char* name : row.before) {
      if (!name) break;
      QVERIFY(WriteTestFile(temp.filePath(name), "earlier\r\n"));
      expectedEntries << name;
    }
    if (row.written && !expectedEntries.contains(row.written)) expectedEntries << row.written;
    expectedEntries.sort();
    ExtractionFinished = true;
    WriteText(Control::kKeywordBox, "kw\r\n");

    QStringList transcript;
    std::vector<ModalScript::Step> steps{Answer(temp.filePath(row.typed), transcript)};
    QStringList expected{kSaveDialog};
    for (int i = 0; row.questions[i]; ++i) {
      steps.push_back(AnswerQuestion(row.answers[i], transcript));
      expected << (row.questions[i] == 'd' ? QStringLiteral("the dialog's question")
                                           : kReplaceQuestion);
    }
    if (row.written) {
      steps.push_back(Answer(std::nullopt, transcript));
      expected << MessageEntry("提示：", "成功导出！", "no icon");
    }
    ModalScript script(steps);
    QTest::mouseClick(WindowControl("按钮2"), Qt::LeftButton);

    QCOMPARE(transcript + script.problems, expected);
    QCOMPARE(FolderEntries(temp.path()), expectedEntries);
    for (const QString& name : expectedEntries) {
      QCOMPARE(ReadTestFile(temp.filePath(name)),
               QByteArray(name == row.written ? "kw\r\n" : "earlier\r\n"));
    }
  }

  void fileHoldsTheBoxBytes_data() {
    QTest::addColumn<QByteArray>("shown");  // GBK, appended as a run shows keywords
    QTest::addColumn<QString>("typed");     // then typed by the user at the end
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty box") << QByteArray() << QString() << QByteArray();
    QTest::newRow("three keywords")
        << QByteArray("\xD6\xD0\xCE\xC4\r\nseo tools\r\n\xB9\xD8\xBC\xFC\xB4\xCA\r\n") << QString()
        << QByteArray("\xD6\xD0\xCE\xC4\r\nseo tools\r\n\xB9\xD8\xBC\xFC\xB4\xCA\r\n");
    QTest::newRow("typed by the user") << QByteArray("kw\r\n") << QString::fromUtf8("手动 x\nend")
                                       << QByteArray("kw\r\n\xCA\xD6\xB6\xAF x\r\nend");
    // GBK has no emoji; the box keeps it in its GB18030 form (94 39 FC 36).
    QTest::newRow("beyond GBK") << QByteArray() << QString::fromUtf8("中文😀")
                                << QByteArray("\xD6\xD0\xCE\xC4\x94\x39\xFC\x36");
  }

  void fileHoldsTheBoxBytes() {
    QFETCH(QByteArray, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, file);
    QTemporaryDir temp;
    ExtractionFinished = true;
    AppendText(Control::kKeywordBox, shown.toStdString());
    Type(typed);

    QCOMPARE(ClickExport(temp.filePath("out.txt")),
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon")}));
    QCOMPARE(ReadTestFile(temp.filePath("out.txt")), file);
  }

  void cancelAtASecondExportKeepsTheEarlierFile() {
    QTemporaryDir temp;
    ExtractionFinished = true;
    WriteText(Control::kKeywordBox, "first\r\n");
    QCOMPARE(ClickExport(temp.filePath("keywords.txt")),
             (QStringList{kSaveDialog, MessageEntry("提示：", "成功导出！", "no icon")}));

    WriteText(Control::kKeywordBox, "second\r\n");
    QCOMPARE(ClickExport(std::nullopt), QStringList{kSaveDialog});
    QCOMPARE(ReadTestFile(temp.filePath("keywords.txt")), QByteArray("first\r\n"));
    QCOMPARE(FolderEntries(temp.path()), QStringList{"keywords.txt"});
  }

 private:
  Text domainList_;
};

REGISTER_GUI_TEST(ExportTest);

#include "export_test.moc"
