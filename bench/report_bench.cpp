// Reports of a large run: 10,000 domains of 30 keywords (300,000 keywords,
// three pages a domain, one domain in fifty with a failed page, every
// fourth domain with changes since an earlier run).
//
//   HtmlReport         the whole report page, against
//   TsvOfTheKeywords   the --tsv bytes of the same keywords, the cheapest
//                      output of the same data, measured in the same run;
//   KeywordWorkbook    --xlsx of the same harvest (the file written), against
//   KeywordTsv         --tsv of it (the bytes made).
//
// Counters give the output's size. --write_report=PATH writes the report
// and --write_table=PATH the same keywords as one plain HTML table of
// 300,000 rows (what a report that builds every row would load), and exit:
// bench/report_load.sh times Chromium's load event on both.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/keyword_output.h"
#include "harvest/shown_keywords.h"
#include "report/html_report.h"
#include "report/html_text.h"
#include "run_report/keyword_workbook.h"
#include "text/gbk_literal.h"
#include "tools/sample-service/sample_words.h"

namespace {

constexpr int kDomains = 10000;
constexpr int kPages = 3;
constexpr int kKeywordsPerPage = 10;

// The harvest as the engine delivers it (GBK keywords), page by page.
const std::vector<PageResult>& Pages() {
  static const std::vector<PageResult> pages = [] {
    std::vector<PageResult> all;
    SampleRng rng{20261213};
    for (int d = 0; d < kDomains; ++d) {
      const Text domain = "site" + std::to_string(d) + ".example";
      for (int p = 1; p <= kPages; ++p) {
        PageResult page;
        page.request = {domain, p, ""};
        for (int k = 0; k < kKeywordsPerPage; ++k) page.keywords.push_back(Gbk(SampleKeyword(rng)));
        if (d % 50 == 7 && p == kPages) page.failure = "HTTP 500";
        all.push_back(std::move(page));
      }
    }
    return all;
  }();
  return pages;
}

const ReportInput& Input() {
  static const ReportInput input = [] {
    ReportInput in;
    in.run.id = 2;
    for (const PageResult& page : Pages()) {
      if (page.request.page == 1) {
        in.domains.push_back({page.request.domain, {}, std::nullopt});
        if (in.domains.size() % 4 == 0) {
          in.domains.back().changes = KeywordChangesSince{1, {"新词", "new"}, {"旧词"}};
        }
      }
      in.domains.back().pages.push_back(
          {page.request.page, ShownKeywords(page.keywords), page.failure});
    }
    return in;
  }();
  return input;
}

std::string PlainTable() {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><table>"
      "<tr><th>domain</th><th>page</th><th>keyword</th></tr>\n";
  for (const ReportDomain& domain : Input().domains) {
    for (const ReportPage& page : domain.pages) {
      for (const std::string& keyword : page.keywords) {
        html += "<tr><td>" + HtmlText(domain.name) + "</td><td>" + std::to_string(page.number) +
                "</td><td>" + HtmlText(keyword) + "</td></tr>\n";
      }
    }
  }
  return html + "</table></body></html>\n";
}

void HtmlReportBench(benchmark::State& state) {
  Input();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = HtmlReport(Input());
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(HtmlReportBench)->Name("HtmlReport/10000x30")->Unit(benchmark::kMillisecond);

void TsvOfTheKeywords(benchmark::State& state) {
  Input();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string tsv = "domain\tpage\tkeyword\n";
    for (const ReportDomain& domain : Input().domains) {
      for (const ReportPage& page : domain.pages) {
        for (const std::string& keyword : page.keywords) {
          tsv += domain.name + '\t' + std::to_string(page.number) + '\t' + keyword + '\n';
        }
      }
    }
    bytes = tsv.size();
    benchmark::DoNotOptimize(tsv.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(TsvOfTheKeywords)->Name("TsvOfTheKeywords/10000x30")->Unit(benchmark::kMillisecond);

void KeywordWorkbookBench(benchmark::State& state) {
  Pages();
  const std::string path =
      (std::filesystem::temp_directory_path() / "ruziduz-report-bench.xlsx").string();
  for (auto _ : state) {
    KeywordWorkbook workbook(path, false);
    for (const PageResult& page : Pages()) {
      if (!workbook.AddPage(page)) state.SkipWithError("cannot add a page");
    }
    if (!workbook.Close()) state.SkipWithError("cannot write the workbook");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(KeywordWorkbookBench)->Name("Xlsx/10000x30")->Unit(benchmark::kMillisecond);

void KeywordTsvBench(benchmark::State& state) {
  Pages();
  std::size_t bytes = 0;
  for (auto _ : state) {
    KeywordWriter writer(OutputFormat::kTsv, false);
    std::string out = writer.Header();
    for (const PageResult& page : Pages()) writer.AppendPage(page, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(KeywordTsvBench)->Name("Tsv/10000x30")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* flag : {"--write_report=", "--write_table="}) {
      if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
      const bool report = flag[8] == 'r';
      std::ofstream(argv[i] + std::strlen(flag), std::ios::binary)
          << (report ? HtmlReport(Input()) : PlainTable());
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
