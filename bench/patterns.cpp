// Pattern loading: the US English and German files, ours beside libhyphen's
// load of the same patterns, and synthetic files of growing size to show
// that loading, comment stripping included, stays linear.
#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "SameDictionary.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "text/TextUtils.h"

namespace {

std::string PatternFile(const std::string& Name) {
  return std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/" + Name + ".tex";
}

// Reading the file, a new set and its patterns, as the catalogue's first use does.
void BM_LoadPelvance(benchmark::State& State, const std::string& Name) {
  SetUserAnsiCodePage(1252);
  const std::string path = PatternFile(Name);
  for (auto _ : State) {
    TTexHyphens h(GetACP());
    h.LoadFromText(LoadFileToString(path));
    benchmark::DoNotOptimize(h.Count());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(LoadFileToString(path).size()));
}
BENCHMARK_CAPTURE(BM_LoadPelvance, en_US, std::string("en_US"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPelvance, de_DE, std::string("de_DE"))->Unit(benchmark::kMillisecond);

void BM_LoadLibhyphen(benchmark::State& State, const std::string& Name) {
  const std::string path = WriteSameDictionary(PatternFile(Name));
  for (auto _ : State) {
    HyphenDict* d = hnj_hyphen_load(path.c_str());
    if (!d) {
      State.SkipWithError("no dictionary");
      break;
    }
    hnj_hyphen_free(d);
  }
  std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_LoadLibhyphen, en_US, std::string("en_US"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLibhyphen, de_DE, std::string("de_DE"))->Unit(benchmark::kMillisecond);

// State.range(0) distinct generated patterns ("b1cad", ".q2ba3x", ...):
// every one a new key, so the hash holds them all. Loading time per pattern
// stays flat as the count doubles when the buckets grow with the table.
std::string Generated(int64_t Count) {
  std::string text = "\\patterns{\n";
  for (int64_t i = 0; i < Count; ++i) {
    std::string letters;
    for (int64_t v = i; v > 0 || letters.empty(); v /= 26) letters.push_back(char('a' + v % 26));
    if (i % 3 == 0) letters.insert(letters.begin(), '.');
    std::string pattern;
    for (size_t k = 0; k < letters.size(); ++k) {
      pattern.push_back(letters[k]);
      if (k % 2 == 0 && k + 1 < letters.size()) pattern.push_back(char('1' + (i + int64_t(k)) % 5));
    }
    text += pattern;
    text.push_back('\n');
  }
  return text + "}\n";
}

void BM_LoadGenerated(benchmark::State& State) {
  SetUserAnsiCodePage(1252);
  const std::string text = Generated(State.range(0));
  for (auto _ : State) {
    TTexHyphens h(GetACP());
    h.LoadFromText(text);
    benchmark::DoNotOptimize(h.Count());
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * State.range(0));
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_LoadGenerated)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The German patterns State.range(0) times over, every line with a comment
// of its own: the worst case for comment stripping.
std::string Synthetic(int64_t Copies) {
  std::string block;
  std::string block_text = LoadFileToString(PatternFile("de_DE"));
  std::string patterns;
  ExtractPatterns(StripTexComments(block_text), patterns);
  for (auto t : SplitPatterns(patterns)) {
    block += t;
    block += " % a comment on this pattern\r\n";
  }
  std::string text = "% synthetic\n\\patterns{\n";
  for (int64_t i = 0; i < Copies; ++i) text += block;
  return text + "}\n";
}

void BM_LoadSynthetic(benchmark::State& State) {
  SetUserAnsiCodePage(1252);
  const std::string text = Synthetic(State.range(0));
  for (auto _ : State) {
    TTexHyphens h(GetACP());
    h.LoadFromText(text);
    benchmark::DoNotOptimize(h.Count());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
  State.SetComplexityN(int64_t(text.size()));
}
BENCHMARK(BM_LoadSynthetic)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_StripComments(benchmark::State& State) {
  const std::string text = Synthetic(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(StripTexComments(text).size());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
  State.SetComplexityN(int64_t(text.size()));
}
BENCHMARK(BM_StripComments)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
