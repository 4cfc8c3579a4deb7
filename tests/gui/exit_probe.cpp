// The whole program, started through ProgramStart, with one scripted action
// for the exit-code tests. argv[1] names the action:
//   close-while-idle  a close request reaches the window from the idle loop
//   esc-in-pause      Esc is pressed while a handler pauses in DelayWithEvents
//   esc-in-longest-pause  the same in a pause of INT_MAX milliseconds
//   esc-in-flush      Esc is pressed while FlushKeywords shows 100 keywords
//   esc-in-run        Esc is pressed while a run, started by clicking 按钮1,
//                     shows the keywords of x.cn (reached through http_proxy),
//                     once the first has shown
//   esc-in-request    Esc is pressed while a run waits for hang.test, which
//                     never answers
//   esc-in-retry-after  Esc is pressed while a run pauses for busy.test, which
//                     answers 429 with Retry-After: 120
//   status-at-start   prints the status line 标签3 and the modal widget
//                     showing, if any, with a message box's text, then
//                     closes the window
//   export-for-ever PATH  fills 编辑框2 with 100,000 keywords, prints "ready",
//                     then writes the box's bytes to PATH as the export does
//                     and prints "wrote", again and again until killed
// Lines on stdout show what ran: exit routines registered before and after
// the program's own, the state they saw, and whether the paused handler ever
// resumed. stdout is a pipe, so they arrive only if ExitProgram flushes it.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "app/globals.h"
#include "app/keyword_display.h"
#include "app/program_start.h"
#include "host/host.h"
#include "tests/gui/window_controls.h"
#include "text/unicode_text.h"

namespace {

std::string gAction;
std::string gExportPath;
std::optional<std::chrono::steady_clock::time_point> gEscapePressed;

void FirstExitRoutine() { std::printf("exit routine registered first\n"); }

void LastExitRoutine() {
  const bool released = PendingKeywords.empty() && PendingKeywords.capacity() == 0;
  const int shown = static_cast<int>(SplitText(ReadText(Control::kKeywordBox), "\r\n").size());
  long long msAfterEscape = -1;
  if (gEscapePressed) {
    msAfterEscape = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - *gEscapePressed)
                        .count();
  }
  std::printf(
      "exit routine registered last: PendingKeywords %s, %d lines shown, %lld ms after Esc\n",
      released ? "released" : "held", shown, msAfterEscape);
}

void PressEscape() {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : MainWindowWidget();
  gEscapePressed = std::chrono::steady_clock::now();
  QCoreApplication::postEvent(target,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

void PressEscapeSoon() { QTimer::singleShot(300, PressEscape); }

// Once the first keyword shows, however long the run takes to get there (it
// creates the store first).
void PressEscapeOnceAKeywordShows() {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [poll] {
    if (ReadText(Control::kKeywordBox).empty()) return;
    poll->stop();
    PressEscape();
  });
  poll->start(20);
}

void Act() {
  std::printf("ExtractionFinished after LoadWindow: %s\n", ExtractionFinished ? "true" : "false");
  RegisterExitRoutine(LastExitRoutine);
  if (gAction == "status-at-start") {
    QWidget* modal = QApplication::activeModalWidget();
    std::printf("status line: %s\n", ShownUtf8(ReadText(Control::kStatusLine)).c_str());
    // A message box's text on the same line, its line breaks as " | ".
    const auto* box = qobject_cast<QMessageBox*>(modal);
    const QString text = box ? ": " + box->text().replace('\n', " | ") : QString();
    std::printf("modal widget: %s%s\n", modal ? modal->metaObject()->className() : "none",
                text.toUtf8().constData());
    QCoreApplication::postEvent(MainWindowWidget(), new QCloseEvent);
  } else if (gAction == "close-while-idle") {
    // What the window system sends for the close box or Alt+F4.
    QCoreApplication::postEvent(MainWindowWidget(), new QCloseEvent);
  } else if (gAction == "esc-in-pause" || gAction == "esc-in-longest-pause") {
    PendingKeywords = {"kept", "until", "exit"};
    PressEscapeSoon();
    DelayWithEvents(gAction == "esc-in-pause" ? 20000 : INT_MAX);
    std::printf("the paused handler resumed\n");
  } else if (gAction == "esc-in-flush") {
    for (int i = 1; i <= 100; ++i) PendingKeywords.push_back("keyword" + std::to_string(i));
    PressEscapeSoon();
    FlushKeywords();
    std::printf("the paused handler resumed\n");
  } else if (gAction == "export-for-ever") {
    Text box;
    for (int i = 1; i <= 100000; ++i)
      box += "\xB9\xD8\xBC\xFC\xB4\xCA" + std::to_string(i) + "\r\n";
    WriteText(Control::kKeywordBox, box);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
      WriteBytesToFile(gExportPath, TextToBytes(ReadText(Control::kKeywordBox)));
      std::printf("wrote\n");
      std::fflush(stdout);
    }
  } else if (gAction == "esc-in-run" || gAction == "esc-in-request" ||
             gAction == "esc-in-retry-after") {
    const char* domain = gAction == "esc-in-run"       ? "x.cn"
                         : gAction == "esc-in-request" ? "hang.test"
                                                       : "busy.test";
    WriteText(Control::kDomainBox, domain);
    if (gAction == "esc-in-run") {
      PressEscapeOnceAKeywordShows();
    } else {
      PressEscapeSoon();
    }
    WindowControl<QPushButton>("按钮1")->click();
    std::printf("the paused handler resumed\n");
  }
}

// Runs while InitHost creates the application: before the program registers
// its own exit routine and before it loads the main window.
void BeforeTheWindow() {
  ExtractionFinished = true;
  RegisterExitRoutine(FirstExitRoutine);
  QTimer::singleShot(0, Act);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(BeforeTheWindow)

int main(int argc, char** argv) {
  if (argc > 1) gAction = argv[1];
  if (argc > 2) gExportPath = argv[2];
  return ProgramStart();
}
