// The window's "查看报告" over a store holding two runs of 10,000 domains
// (three pages of ten keywords each, a quarter of the domains with changes
// in the newer run), with 编辑框1 holding the newer run's whole list: from
// the choice of the item to the report's file written.
//
//   WindowReport   WriteWindowReport: opening the store, finding the run that
//                  holds the box's domains, the report and its file, against
//   CliReport      what `ruziduz-cli report` does for the same run (the store
//                  opened, the newest run's report written), measured in the
//                  same process: the ratio is the cost of choosing the run.
//
// Goal: WindowReport under 2 s on the machine's release build.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/window_reports.h"
#include "files/replacement_file.h"
#include "report/html_report.h"
#include "run_report/stored_report.h"
#include "store/harvest_store.h"
#include "store/store_queries.h"
#include "text/gbk_literal.h"
#include "tools/sample-service/sample_words.h"

namespace {

constexpr int kDomains = 10000;
constexpr int kPages = 3;
constexpr int kKeywordsPerPage = 10;

std::vector<Text> Domains() {
  std::vector<Text> domains;
  for (int d = 0; d < kDomains; ++d) domains.push_back("site" + std::to_string(d) + ".example");
  return domains;
}

// Records one finished run; every fourth domain's keywords differ between
// the runs (the seed), the rest repeat.
void RecordRun(HarvestStore& store, std::uint64_t seed) {
  const std::vector<Text> domains = Domains();
  const std::int64_t run = *store.BeginRun({kProgramWindow, {}, domains, ""});
  for (int d = 0; d < kDomains; ++d) {
    SampleRng rng{d % 4 == 0 ? seed + static_cast<std::uint64_t>(d)
                             : static_cast<std::uint64_t>(d)};
    for (int p = 1; p <= kPages; ++p) {
      PageResult page;
      page.request = {domains[d], p, ""};
      page.furtherPages = p == 1 ? kPages - 1 : -1;
      for (int k = 0; k < kKeywordsPerPage; ++k) page.keywords.push_back(Gbk(SampleKeyword(rng)));
      if (!store.RecordPage(run, static_cast<std::size_t>(d), page, 200)) std::abort();
    }
  }
  if (!store.EndRun(run, RunEnd::kFinished)) std::abort();
}

const std::string& StorePath() {
  static const std::string path = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "ruziduz-window-report-bench";
    std::filesystem::remove_all(folder);
    const std::string db = (folder / "harvest.db").string();
    auto store = HarvestStore::Open(db, HarvestStore::Access::kReadWrite);
    if (!store) std::abort();
    RecordRun(**store, 1);
    RecordRun(**store, 2);
    return db;
  }();
  return path;
}

void WindowReport(benchmark::State& state) {
  const std::string& db = StorePath();
  const std::vector<Text> box = Domains();
  for (auto _ : state) {
    const Result<std::optional<std::string>> written = WriteWindowReport(db, box);
    if (!written || !*written) state.SkipWithError("no report");
  }
}

void CliReport(benchmark::State& state) {
  const std::string& db = StorePath();
  const std::string file =
      (std::filesystem::path(db).parent_path() / "reports" / "cli.html").string();
  for (auto _ : state) {
    auto store = HarvestStore::Open(db, HarvestStore::Access::kReadOnly);
    const auto newest = NewestWalkedRun(**store, std::nullopt);
    const auto run = FindRun(**store, **newest);
    const Result<ReportInput> input =
        StoredReportInput(**store, **run, {}, ReportLanguage::kChinese);
    if (!input || !ReplaceFileWith(file, HtmlReport(*input))) state.SkipWithError("no report");
  }
}

BENCHMARK(WindowReport)->Name("WindowReport/10000x30")->Unit(benchmark::kMillisecond);
BENCHMARK(CliReport)->Name("CliReport/10000x30")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
