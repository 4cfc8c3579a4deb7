// Soak of the window: the main window, loaded with the program's own event
// table as the program loads it, runs the same extraction twice over 300
// domains against the sample service; its resident memory after the second
// run must be within 5 MB of what it was after the first.
//
// The domains are the sample service's short domains (short-N.test: one page
// of two keywords each), because the window shows every keyword 80 ms after
// the one before: 300 ordinary domains of about thirty keywords would take a
// quarter of an hour a run, 300 short ones take under a minute. Each run
// starts from the same state, the keyword box emptied as a user would before
// a fresh run. The first run's growth (Qt's caches, the font, the connection
// machinery) is reported but not held against the window.
//
// Runs offscreen or under any display; ./dev soak sets
// QT_QPA_PLATFORM=offscreen. Prints its figures; exits 1 when a bound is not
// met.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/event_bindings.h"
#include "app/globals.h"
#include "host/host.h"
#include "tools/sample-service/service_process.h"
#include "web/waiting.h"

namespace {

constexpr int kDomains = 300;
constexpr int kKeywordsPerDomain = 2;
constexpr long kGrowthLimitBytes = 5'000'000;

long ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;  // "kB" are KiB
  }
  return -1;
}

int CountLines(const Text& text) {
  if (text.empty()) return 0;
  int lines = 1;
  for (std::size_t at = text.find("\r\n"); at != Text::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return text.ends_with("\r\n") ? lines - 1 : lines;
}

// One extraction over domains into an empty keyword box, as a click on 按钮1
// makes it; the completion message is answered with OK. Gives the run's
// time in seconds.
double RunOnce(const Text& domains) {
  WriteText(Control::kDomainBox, domains);
  WriteText(Control::kKeywordBox, "");
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer.start(50);
  QAbstractButton* extract = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!extract) extract = window->findChild<QAbstractButton*>(QString::fromUtf8("按钮1"));
  }
  const auto start = std::chrono::steady_clock::now();
  if (extract) extract->click();  // returns once the run and its message are over
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ProcessEvents();
  return took.count();
}

}  // namespace

int main() {
  SampleService service;
  setenv("http_proxy", service.proxyUrl().c_str(), 1);
  unsetenv("no_proxy");

  // As the program starts, without entering its event loop.
  InitHost();
  SetWaitingRoutine(ProcessEvents);
  PendingKeywords = TextArray();
  LoadWindow(MainWindowBindings());
  ProcessEvents();

  Text domains;
  for (int i = 1; i <= kDomains; ++i) domains += "short-" + std::to_string(i) + ".test\r\n";

  const long before = ResidentBytes();
  const double firstSeconds = RunOnce(domains);
  const int firstKeywords = CountLines(ReadText(Control::kKeywordBox));
  const long afterFirst = ResidentBytes();
  const double secondSeconds = RunOnce(domains);
  const int secondKeywords = CountLines(ReadText(Control::kKeywordBox));
  const long afterSecond = ResidentBytes();

  const long growth = afterSecond - afterFirst;
  std::printf("window soak: %d short domains, two identical runs, platform %s\n", kDomains,
              qPrintable(QApplication::platformName()));
  std::printf("  run 1: %.1f s, %d keywords; run 2: %.1f s, %d keywords\n", firstSeconds,
              firstKeywords, secondSeconds, secondKeywords);
  std::printf("  resident memory: %.1f MB before, %.1f MB after run 1, %.1f MB after run 2\n",
              before / 1e6, afterFirst / 1e6, afterSecond / 1e6);
  std::printf("  change over the second run: %+.2f MB (limit 5 MB)\n", growth / 1e6);
  const bool keywordsWhole =
      firstKeywords == kDomains * kKeywordsPerDomain && secondKeywords == firstKeywords;
  const bool bounded = std::labs(growth) < kGrowthLimitBytes;
  std::printf("  %-58s %s\n", "every keyword, both runs", keywordsWhole ? "ok" : "FAILED");
  std::printf("  %-58s %s\n", "memory after run 2 within 5 MB of after run 1",
              bounded ? "ok" : "FAILED");
  std::fflush(stdout);
  service.Stop();
  // Leave without destroying the main window: its handler would end the
  // process with exit code 0 whatever the result.
  std::_Exit(keywordsWhole && bounded ? EXIT_SUCCESS : EXIT_FAILURE);
}
