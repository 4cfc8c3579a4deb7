// A whole extraction run in the real window (offscreen) over the sample
// ranking service on loopback: ten domains, several hundred keywords. Each
// shown keyword costs a pause of more than 80 ms, so keywords x 80 ms is the
// floor; the figure that matters is how far above it the run ends.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/event_bindings.h"
#include "app/extraction_run.h"
#include "app/globals.h"
#include "host/host.h"
#include "tools/sample-service/sample_pages.h"
#include "tools/sample-service/service_process.h"

namespace {

constexpr double kPauseSeconds = 0.080;

// Nine sample domains with the most ranking rows (the generator gives at most
// five pages a domain), and pages12.test with its twelve pages.
Text DomainLines() {
  std::vector<std::pair<size_t, std::string>> domains;
  for (int i = 0; i < 1000; ++i) {
    const std::string domain = "site" + std::to_string(i) + ".com";
    size_t rows = 0;
    for (int page = 1; page <= PageCount(domain); ++page) rows += PageRows(domain, page).size();
    domains.emplace_back(rows, domain);
  }
  std::partial_sort(domains.begin(), domains.begin() + 9, domains.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  Text lines;
  for (int i = 0; i < 9; ++i) lines += domains[i].second + "\r\n";
  return lines + "pages12.test";
}

void BM_WholeRun(benchmark::State& state) {
  SampleService service;
  setenv("http_proxy", service.proxyUrl().c_str(), 1);
  const Text lines = DomainLines();
  size_t keywords = 0;
  double seconds = 0;
  for (auto _ : state) {
    WriteText(Control::kDomainBox, lines);
    WriteText(Control::kKeywordBox, "");
    // The run ends by showing its completion message; the time is taken when
    // the message appears, then the box is answered.
    QElapsedTimer clock;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seconds = clock.nsecsElapsed() / 1e9;
        box->done(QMessageBox::Ok);
      }
    });
    answer.start(1);
    clock.start();
    RunExtraction();
    state.SetIterationTime(seconds);
    keywords = SplitText(ReadText(Control::kKeywordBox), "\r\n").size();
  }
  const double floor = double(keywords) * kPauseSeconds;
  state.counters["keywords"] = double(keywords);
  state.counters["floor_s"] = floor;
  state.counters["run_s"] = seconds;
  state.counters["above_floor_%"] = (seconds / floor - 1) * 100;
}

}  // namespace

BENCHMARK(BM_WholeRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  InitHost();
  LoadWindow(MainWindowBindings());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Leave without closing the window: its about-to-be-destroyed handler would
  // end the process from inside the teardown.
  std::fflush(stdout);
  std::_Exit(0);
}
