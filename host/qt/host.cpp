// Start-up, the event loop, pausing and the run directory.
#include "host/host.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "host/qt/main_form.h"
#include "host/qt/text_conversion.h"

namespace {

// QApplication keeps references to argc and argv for its whole life. The
// program has no command line, so Qt sees the program name alone.
int gArgc = 1;
char gProgramName[] = "ruziduz";
char* gArgv[] = {gProgramName, nullptr};

// Kept as Qt gives it; converted on request, so that start-up does not load
// the GB18030 converter before anything needs it.
QString gRunDirectory;
QtMessageHandler gPreviousMessageHandler = nullptr;
bool gGuardingStartUp = false;

// Whole milliseconds for a wake-up timer after nanoseconds: one more than
// the time left, so the timer fires only once it has passed, and never more
// than a timer takes (a pause of INT_MAX ms would otherwise overflow).
int WakeAfter(qint64 nanoseconds) {
  return static_cast<int>(std::min<qint64>(nanoseconds / 1000000 + 1, INT_MAX));
}

// Qt ends the process with abort() (a crash, to the shell) when no platform
// plugin can start, e.g. without a display, or when the platform cannot make
// a window. From InitHost until LoadWindow has shown the window, a fatal
// message is turned into a plain message and exit code 1.
void MessageHandlerAtStart(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (gPreviousMessageHandler) gPreviousMessageHandler(type, context, message);
  if (type != QtFatalMsg) return;
  std::fputs(
      "ruziduz: cannot open the window: no display or no usable Qt platform plugin.\n"
      "ruziduz: set DISPLAY to a running X server, or QT_QPA_PLATFORM to a platform that "
      "works here (for example offscreen).\n",
      stderr);
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

// The program's icon at the sizes task bars and window switchers ask for,
// drawn from the SVG built into the program; Qt scales the largest for
// anything bigger (256 px alone would cost more than the rest together,
// about a millisecond of start-up). QSvgRenderer rather than
// QIcon's SVG plugin: a plugin is loaded at run time, so nothing would tell
// the package that the program needs it, while a link to QtSvg is seen by
// dpkg-shlibdeps.
QIcon ProgramIcon() {
  QSvgRenderer renderer(QStringLiteral(":/ruziduz.svg"));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

void InitHost() {
  if (!QApplication::instance()) {
    gPreviousMessageHandler = qInstallMessageHandler(MessageHandlerAtStart);
    gGuardingStartUp = true;
    new QApplication(gArgc, gArgv);  // lives until the process ends
  }
  // The desktop file name lets Wayland docks match the window to its entry;
  // X11 task bars take the icon from the window.
  QGuiApplication::setDesktopFileName(QStringLiteral(RUZIDUZ_APP_ID));
  QApplication::setWindowIcon(ProgramIcon());
  gRunDirectory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void LoadWindow(std::span<const EventBinding> bindings) {
  MainForm* form = CreateMainForm(bindings);
  form->Raise(Control::kMainWindow, HostEvent::kCreated);
  form->ShowCentred();
  if (gGuardingStartUp) {
    qInstallMessageHandler(gPreviousMessageHandler);
    gGuardingStartUp = false;
  }
}

void RunEventLoop() { QApplication::exec(); }

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Sleeps in the event dispatcher between events instead of spinning: a
// precise single-shot timer guarantees a wake-up when the time is up, and
// every other event that arrives meanwhile is handled at once. Events are
// handled at least once even when the process got no processor time until
// after the deadline, so a pause always lets pending events through.
void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  const qint64 limit = qint64{milliseconds} * 1000000;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(WakeAfter(limit));
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const qint64 left = limit - elapsed.nsecsElapsed();
    if (left >= 0 && !wake.isActive()) wake.start(WakeAfter(left));
  } while (elapsed.nsecsElapsed() <= limit);
}

Text RunDirectory() { return FromQString(gRunDirectory); }
