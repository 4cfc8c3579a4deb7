// Reading, writing and appending to the controls of the loaded main window:
// CR LF lines, GB18030 at the boundary, and an append that leaves the user's
// caret, selection and undo alone.
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "host/host.h"
#include "host/qt/main_form.h"
#include "tests/gui/gui_test.h"

namespace {

// qobject_cast yields null for a widget that is not a QPlainTextEdit, so this is used only with
// the two edit boxes, 编辑框1 (kDomainBox) and 编辑框2 (kKeywordBox).
QPlainTextEdit* EditBox(Control control) {
  return qobject_cast<QPlainTextEdit*>(LoadedMainForm()->ControlWidget(control));
}

// anchor and position are character offsets into before; the appended GBK bytes' CR LF must come
// out as a single '\n'. For example, "selection up to the end" selects "bbb" (4 to 7) of
// "aaa\nbbb", and the keyword joins that unterminated line: "aaa\nbbbkw\n".
struct AppendRow {
  const char* name;
  const char* before;  // UTF-8, in the box
  int anchor;          // the user's selection (anchor == position: a caret)
  int position;
  const char* appended;  // GBK
  const char* after;     // UTF-8
};

const AppendRow kAppendRows[] = {
    {"caret in the middle", "aaa\nbbb\n", 2, 2, "kw\r\n", "aaa\nbbb\nkw\n"},
    {"selection", "aaa\nbbb\n", 4, 7, "kw\r\n", "aaa\nbbb\nkw\n"},
    {"selection made backwards", "aaa\nbbb\n", 7, 4, "kw\r\n", "aaa\nbbb\nkw\n"},
    {"caret at the very end", "aaa\n", 4, 4, "kw\r\n", "aaa\nkw\n"},
    {"selection up to the end", "aaa\nbbb", 4, 7, "kw\r\n", "aaa\nbbbkw\n"},
    {"last line without a break", "abc", 0, 0, "kw\r\n", "abckw\n"},
    {"empty box", "", 0, 0, "kw\r\n", "kw\n"},
    {"Chinese keyword", "", 0, 0, "\xD6\xD0\xCE\xC4\r\n", "中文\n"},
    {"keyword holding line breaks", "a\n", 0, 0, "x\r\ny\r\n", "a\nx\ny\n"},
};

// Each row sets shown in 编辑框1 and expects read from ReadText. A CR LF, a lone CR or a Shift+Enter
// break each become one CR LF; a zero character is dropped; characters GBK lacks take GB18030's
// four-byte form.
struct ReadRow {
  const char* name;
  QString shown;  // as the box holds it
  Text read;      // GB18030 bytes, lines joined by CR LF
};

// A Shift+Enter break is held in the box as this character, inside one block, yet it must still
// read back as CR LF.
const QString kLineSeparator(QChar::LineSeparator);

const ReadRow kReadRows[] = {
    {"lines", "a\nb\n", "a\r\nb\r\n"},
    {"empty box", "", ""},
    {"pasted CR LF and CR", "a\r\nb\rc", "a\r\nb\r\nc"},
    {"Shift+Enter break", "a" + kLineSeparator + "b", "a\r\nb"},
    {"Chinese", QString::fromUtf8("中文"), "\xD6\xD0\xCE\xC4"},
    {"beyond GBK", QString::fromUtf8("😀"), "\x94\x39\xFC\x36"},
    {"no-break space kept", QString::fromUtf8("a\u00A0b"),
     "a\x81\x30\x84\x32"
     "b"},
    {"zero character dropped", QStringLiteral("a") + QChar(u'\0') + "b", "ab"},
};

struct ShowRow {
  const char* name;
  Text written;   // bytes handed to WriteText
  QString shown;  // what the label then shows
};

// Bytes that do not decode show as U+FFFD, and decoding goes on at the next byte. For example,
// "\xFF\xD6\xD0" shows as U+FFFD then 中, so the bad byte does not swallow the good pair after it.
const ShowRow kShowRows[] = {
    {"GBK", "\xB9\xD8\xBC\xFC\xB4\xCA", QString::fromUtf8("关键词")},
    {"four-byte GB18030", "\x94\x39\xFC\x36", QString::fromUtf8("😀")},
    {"dangling lead byte", "ab\xD6", QString::fromUtf8("ab\uFFFD")},
    {"GBK euro sign", "\x80\xD6\xD0\xFF", QString::fromUtf8("€中\uFFFD")},
    {"bad byte before a character", "\xFF\xD6\xD0", QString::fromUtf8("\uFFFD中")},
    {"bad line among good ones", "\xD6\xD0\n\xFF\n\xCE\xC4", QString::fromUtf8("中\n\uFFFD\n文")},
};

}  // namespace

class EditBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // The tests share the loaded main window, so the domain list is saved here and restored in
  // cleanupTestCase.
  void initTestCase() { domainList_ = ReadText(Control::kDomainBox); }

  // The keyword box and status line are emptied as well, so later tests on the shared window start
  // from blank controls.
  void cleanupTestCase() {
    WriteText(Control::kDomainBox, domainList_);
    WriteText(Control::kKeywordBox, Text());
    WriteText(Control::kStatusLine, Text());
  }

  void appendText_data() { AddTableRows(kAppendRows); }

  void appendText() {
    const AppendRow& c = FetchTableRow(kAppendRows);
    QPlainTextEdit* box = EditBox(Control::kKeywordBox);
    box->setPlainText(QString::fromUtf8(c.before));
    // The anchor is set before moving with KeepAnchor, so a backwards selection such as anchor 7,
    // position 4 is reproduced as given.
    QTextCursor user = box->textCursor();
    user.setPosition(c.anchor);
    user.setPosition(c.position, QTextCursor::KeepAnchor);
    box->setTextCursor(user);
    // The selection is taken before the append, so the check below shows the append did not change
    // what the user had selected.
    const QString selected = user.selectedText();

    AppendText(Control::kKeywordBox, c.appended);

    QCOMPARE(box->toPlainText(), QString::fromUtf8(c.after));
    QCOMPARE(box->textCursor().anchor(), c.anchor);
    QCOMPARE(box->textCursor().position(), c.position);
    QCOMPARE(box->textCursor().selectedText(), selected);
    // Even after one undo the appended keywords must still be there.
    box->undo();
    QCOMPARE(box->toPlainText(), QString::fromUtf8(c.after));
  }

  // The user's own typing stays in the box; no undo takes the keywords away.
  void appendAfterTypingIsNotUndone() {
    QPlainTextEdit* box = EditBox(Control::kKeywordBox);
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, "typed");
    // This makes sure there is typing on the undo stack for the two undo calls below to act on.
    QVERIFY(box->document()->isUndoAvailable());
    AppendText(Control::kKeywordBox, "\r\nkw\r\n");
    box->undo();
    box->undo();
    QCOMPARE(box->toPlainText(), QStringLiteral("typed\nkw\n"));
    // Typing goes on where the caret was, before the appended keyword.
    QTest::keyClicks(box, "!");
    // The "!" lands at offset 5, straight after "typed", so the caret stayed in place and did not
    // follow the appended text.
    QCOMPARE(box->toPlainText(), QStringLiteral("typed!\nkw\n"));
  }

  void appendScrollsTheEndIntoView_data() {
    QTest::addColumn<QByteArray>("appended");
    QTest::newRow("a keyword line") << QByteArray("kw\r\n");
    // This row appends 300 'w' with no line break, so the end can only come into view by scrolling
    // sideways as well.
    QTest::newRow("a line wider than the box") << QByteArray(300, 'w');
  }

  void appendScrollsTheEndIntoView() {
    QFETCH(QByteArray, appended);
    QPlainTextEdit* box = EditBox(Control::kKeywordBox);
    QStringList lines;
    // Three hundred lines overflow the viewport, and the caret and both scroll bars start at the
    // top left, so only the append can bring the end into view.
    for (int i = 0; i < 300; ++i) lines << QStringLiteral("line %1").arg(i);
    box->setPlainText(lines.join('\n') + '\n');
    box->moveCursor(QTextCursor::Start);
    box->verticalScrollBar()->setValue(0);
    box->horizontalScrollBar()->setValue(0);

    AppendText(Control::kKeywordBox, appended.toStdString());

    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    QVERIFY2(box->viewport()->rect().contains(box->cursorRect(end)),
             "the end of the text is not in view");
    // The view scrolls, but the caret stays at 0.
    QCOMPARE(box->textCursor().position(), 0);
  }

  void readTextJoinsLinesWithCrLf_data() { AddTableRows(kReadRows); }

  void readTextJoinsLinesWithCrLf() {
    const ReadRow& c = FetchTableRow(kReadRows);
    EditBox(Control::kDomainBox)->setPlainText(c.shown);
    QCOMPARE(QByteArray::fromStdString(ReadText(Control::kDomainBox)),
             QByteArray::fromStdString(c.read));
  }

  // 编辑框1 wraps a long domain over several display lines; it stays one line
  // of text.
  void wrappedLineReadsAsOneLine() {
    // The domain is 136 characters long (4 + 120 + 12), wide enough to wrap in the box. It must
    // still be one block, and read back byte for byte.
    const Text domain = "www." + std::string(120, 'a') + ".example.com";
    WriteText(Control::kDomainBox, domain + "\r\n" + domain);
    QPlainTextEdit* box = EditBox(Control::kDomainBox);
    const QTextBlock first = box->document()->firstBlock();
    QVERIFY(first.layout()->lineCount() > 1);
    QCOMPARE(box->document()->blockCount(), 2);
    QCOMPARE(QByteArray::fromStdString(ReadText(Control::kDomainBox)),
             QByteArray::fromStdString(domain + "\r\n" + domain));
  }

  void writeTextShowsEveryCharacter_data() { AddTableRows(kShowRows); }

  void writeTextShowsEveryCharacter() {
    const ShowRow& c = FetchTableRow(kShowRows);
    WriteText(Control::kStatusLine, c.written);
    auto* label = qobject_cast<QLabel*>(LoadedMainForm()->ControlWidget(Control::kStatusLine));
    QCOMPARE(label->text(), c.shown);
  }

  void captionsReadBackAsWritten() {
    // These are the button caption, the status line and the window title. Each is saved before the
    // write and restored after it.
    for (Control control : {Control::kExtractButton, Control::kStatusLine, Control::kMainWindow}) {
      const Text before = ReadText(control);
      WriteText(control, "\xB2\xE2\xCA\xD4 x");  // 测试 x
      QCOMPARE(QByteArray::fromStdString(ReadText(control)), QByteArray("\xB2\xE2\xCA\xD4 x"));
      WriteText(control, before);
    }
    // The save dialog has no caption of its own to read, so ReadText gives empty text for it.
    QCOMPARE(ReadText(Control::kSaveDialog), Text());
  }

 private:
  Text domainList_;
};

REGISTER_GUI_TEST(EditBoxTest);

#include "edit_box_test.moc"
