// Right-to-left text and hyphenation in UTF-8, beside their 8-bit
// counterparts, on the real samples:
//   bench_scripts --benchmark_filter=.
// VisualRuns: the boxes of a ring of mixed Arabic and English (about 400
// characters, what a wide window holds); DetectDirection: a 1 MB book;
// Hyphenate: every word of a paragraph, Hindi with the set in UTF-8 beside
// English with the set in code page 1252.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "platform/encoding/Bidi.h"
#include "platform/encoding/CharInfo.h"

namespace {

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Sample(const std::string& Name) {
  return ReadFile(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/scripts/" + Name);
}

std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> words;
  std::istringstream in(Text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void BM_VisualRuns(benchmark::State& State) {
  std::string line;
  while (line.size() < 800) line += Sample("mixed-ar-en.txt") + " " + Sample("mixed-en-ar.txt");
  std::u32string text = DecodeUtf8(line);
  text.resize(400);
  for (auto _ : State) benchmark::DoNotOptimize(VisualRuns(text, tdRightToLeft));
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_VisualRuns);

void BM_DetectDirection(benchmark::State& State) {
  std::string book;
  const std::string arabic = Sample("ar.txt");
  while (book.size() < (1u << 20)) book += arabic;
  for (auto _ : State) benchmark::DoNotOptimize(DetectDirection(book));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(book.size()));
}
BENCHMARK(BM_DetectDirection);

void Hyphenate(benchmark::State& State, const std::string& File, const std::string& Text) {
  std::string patterns = ReadFile(std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/" + File);
  if (patterns.empty()) {
    State.SkipWithError("pattern files not built");
    return;
  }
  TTexHyphens set(DecodePatternFile(patterns, 1252));
  set.LoadFromText(patterns);
  const std::vector<std::string> words = Words(Text);
  TLongBuffer positions;
  for (auto _ : State)
    for (const std::string& w : words) {
      positions.Clear();
      benchmark::DoNotOptimize(set.Hyphenate(w, positions, 2, 2));
    }
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(words.size()));
}

void BM_HyphenateHindiUtf8(benchmark::State& State) {
  Hyphenate(State, "hi_IN.tex", Sample("hi.txt"));
}
BENCHMARK(BM_HyphenateHindiUtf8);

void BM_HyphenateEnglish1252(benchmark::State& State) {
  Hyphenate(State, "en_US.tex",
            "All human beings are born free and equal in dignity and rights. They are endowed "
            "with reason and conscience and should act towards one another in a spirit of "
            "brotherhood.");
}
BENCHMARK(BM_HyphenateEnglish1252);

}  // namespace

BENCHMARK_MAIN();
