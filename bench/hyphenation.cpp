// Words hyphenated per second: every word of the American English word list
// with the US English patterns, ours beside the system's libhyphen on the
// same words and the same dictionary.
#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "platform/Nls.h"
#include "text/Buffers.h"
#include "text/TextUtils.h"

namespace {

const char* WordList = "/usr/share/dict/american-english";
const char* Dictionary = "/usr/share/hyphen/hyph_en_US.dic";

std::vector<std::string> Lines(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string s; std::getline(f, s);)
    if (!s.empty()) lines.push_back(s);
  return lines;
}

// The word list as each side reads it: code page 1252 for ours, lower-case
// UTF-8 for libhyphen, which expects words in its dictionary's form.
struct TWords {
  std::vector<std::string> Ansi, Utf8Lower;
  TWords() {
    SetUserAnsiCodePage(1252);
    for (const std::string& w : Lines(WordList)) {
      std::string a = Utf8ToCodePage(w, 1252);
      if (a.find('?') != std::string::npos) continue;
      Ansi.push_back(a);
      std::string lower = w;
      for (char& c : lower) c = char(std::tolower(uint8_t(c)));
      Utf8Lower.push_back(lower);
    }
  }
};
const TWords& Words() {
  static TWords words;
  return words;
}

void BM_Pelvance(benchmark::State& State) {
  const auto& words = Words().Ansi;
  TTexHyphens hyphens(GetACP());
  hyphens.LoadFromText(
      LoadFileToString(std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/en_US.tex"));
  TLongBuffer positions;
  int64_t points = 0;
  for (auto _ : State) {
    for (const std::string& w : words) {
      positions.Clear();
      points += hyphens.Hyphenate(w, positions, 2, 2);
    }
    benchmark::DoNotOptimize(points);
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(words.size()));
  State.counters["points/word"] =
      double(points) / double(State.iterations()) / double(words.size());
}
BENCHMARK(BM_Pelvance)->Unit(benchmark::kMillisecond);

void BM_Libhyphen(benchmark::State& State) {
  const auto& words = Words().Utf8Lower;
  HyphenDict* dict = hnj_hyphen_load(Dictionary);
  if (!dict) {
    State.SkipWithError("no hyph_en_US.dic");
    return;
  }
  std::vector<char> marks;
  int64_t points = 0;
  for (auto _ : State) {
    for (const std::string& w : words) {
      marks.resize(w.size() + 5);
      char** rep = nullptr;
      int* pos = nullptr;
      int* cut = nullptr;
      hnj_hyphen_hyphenate2(dict, w.data(), int(w.size()), marks.data(), nullptr, &rep, &pos, &cut);
      for (size_t k = 0; k < w.size(); ++k) points += marks[k] & 1;
      if (rep) {
        for (size_t k = 0; k < w.size(); ++k) std::free(rep[k]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
      }
    }
    benchmark::DoNotOptimize(points);
  }
  hnj_hyphen_free(dict);
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(words.size()));
  State.counters["points/word"] =
      double(points) / double(State.iterations()) / double(words.size());
}
BENCHMARK(BM_Libhyphen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
