// Text loading costs on a 100 MB book, next to memcpy of the same bytes in
// the same run: the ratio to memcpy is the figure that matters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "text/OneLineText.h"
#include "text/TextUtils.h"

namespace {

constexpr size_t BookSize = 100u << 20;

// Prose-like bytes: words of a small vocabulary (Latin and code page 1251
// letters), punctuation, doubled spaces, tabs and CR LF line ends.
const std::string& Book() {
  static const std::string book = [] {
    const char* words[] = {"the",
                           "reader",
                           "line",
                           "scrolls",
                           "and",
                           "of",
                           "a",
                           "window",
                           "text",
                           "head",
                           "moves",
                           "over",
                           "to",
                           "in",
                           "\xEA\xED\xE8\xE3\xE0",
                           "\xF1\xEB\xEE\xE2\xEE",
                           "it",
                           "was",
                           "Pelvance",
                           "quietly"};
    std::mt19937 rng(7);
    std::string s;
    s.reserve(BookSize + 64);
    while (s.size() < BookSize) {
      s += words[rng() % std::size(words)];
      switch (rng() % 16) {
        case 0:
          s += ",  ";
          break;
        case 1:
          s += ".\r\n";
          break;
        case 2:
          s += "\t";
          break;
        default:
          s += ' ';
      }
    }
    s.resize(BookSize);
    return s;
  }();
  return book;
}

void BM_Memcpy(benchmark::State& State) {
  const std::string& src = Book();
  std::string dst(src.size(), '\0');
  for (auto _ : State) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(src.size()));
}

void BM_NormalizeText(benchmark::State& State) {
  const std::string& src = Book();
  std::string dst;
  NormalizeText(src, true, dst);  // the destination's pages, as memcpy's are
  for (auto _ : State) {
    NormalizeText(src, true, dst);
    benchmark::DoNotOptimize(dst.data());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(src.size()));
}

// Find from the start for a phrase that is not there; its first and last
// letters are common ones, the harder case for a scan that filters on them.
void BM_SearchNothing(benchmark::State& State) {
  const std::string& text = Book();
  const bool caseSensitive = State.range(0) != 0;
  for (auto _ : State) {
    int32_t at = SearchText("the zebra", text, 1, false, caseSensitive);
    if (at != 0) State.SkipWithError("found");
    benchmark::DoNotOptimize(at);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNothing)->Arg(0)->Arg(1)->ArgName("case")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
