// The program's own converter (text/gb_codec.h, what Windows runs) next to
// glibc's iconv (what Linux runs) in the same run, each converting into a
// text kept from call to call as the page reader does: a ranking page of the
// sample service (mostly ASCII markup), UTF-8 to GBK as every page is read;
// the same page back from GBK; and running Chinese text to GBK and GB18030.
// The ratio of a pair is the converter's cost against iconv's.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "text/gb_codec.h"
#include "text/text.h"
#include "tools/sample-service/sample_pages.h"

namespace {

const ByteSet& RankingPage() {
  static const ByteSet page = [] {
    const std::string html = LargeRankingPage(300 * 1024);
    return ByteSet(html.begin(), html.end());
  }();
  return page;
}

const ByteSet& GbkRankingPage() {
  static const ByteSet page = ConvertEncoding(RankingPage(), "UTF-8", "GBK");
  return page;
}

// Running Chinese text: the ranking page's Chinese characters alone.
const ByteSet& ChineseText() {
  static const ByteSet text = [] {
    ByteSet chinese;
    for (unsigned char byte : RankingPage()) {
      if (byte >= 0x80) chinese.push_back(byte);
    }
    return chinese;
  }();
  return text;
}

struct Case {
  const ByteSet& (*input)();
  const char* from;
  const char* to;
  GbEncoding source;
  GbEncoding target;
};

const Case kPageToGbk = {RankingPage, "UTF-8", "GBK", GbEncoding::kUtf8, GbEncoding::kGbk};
const Case kPageFromGbk = {GbkRankingPage, "GBK", "UTF-8", GbEncoding::kGbk, GbEncoding::kUtf8};
const Case kChineseToGbk = {ChineseText, "UTF-8", "GBK", GbEncoding::kUtf8, GbEncoding::kGbk};
const Case kChineseToGb18030 = {ChineseText, "UTF-8", "GB18030", GbEncoding::kUtf8,
                                GbEncoding::kGb18030};

void Iconv(benchmark::State& state, const Case& c) {
  const ByteSet& input = c.input();
  Text output;
  for (auto _ : state) {
    if (!ConvertEncodingToText(input, c.from, c.to, output)) state.SkipWithError("failed");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}

void Tables(benchmark::State& state, const Case& c) {
  const ByteSet& input = c.input();
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  Text output;
  for (auto _ : state) {
    if (!ConvertWithTables(bytes, c.source, c.target, output)) state.SkipWithError("failed");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}

BENCHMARK_CAPTURE(Iconv, PageToGbk, kPageToGbk);
BENCHMARK_CAPTURE(Tables, PageToGbk, kPageToGbk);
BENCHMARK_CAPTURE(Iconv, PageFromGbk, kPageFromGbk);
BENCHMARK_CAPTURE(Tables, PageFromGbk, kPageFromGbk);
BENCHMARK_CAPTURE(Iconv, ChineseToGbk, kChineseToGbk);
BENCHMARK_CAPTURE(Tables, ChineseToGbk, kChineseToGbk);
BENCHMARK_CAPTURE(Iconv, ChineseToGb18030, kChineseToGb18030);
BENCHMARK_CAPTURE(Tables, ChineseToGb18030, kChineseToGb18030);

}  // namespace

BENCHMARK_MAIN();
