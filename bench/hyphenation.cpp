// Words hyphenated per second: every word of the American English word list
// with the US English patterns, ours beside the system's libhyphen on the
// same words and the very patterns of our file (one level: libhyphen's own
// dictionaries add a second level of compound rules that ours never read).
#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SameDictionary.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "text/Buffers.h"
#include "text/TextUtils.h"

namespace {

const char* WordList = "/usr/share/dict/american-english";

std::string PatternFile() {
  return std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/en_US.tex";
}

std::vector<std::string> Lines(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string s; std::getline(f, s);)
    if (!s.empty()) lines.push_back(s);
  return lines;
}

// The word list in code page 1252 as each side reads it: as it stands for
// ours, in lower case for libhyphen, which does not fold case.
struct TWords {
  std::vector<std::string> Ansi, AnsiLower;
  TWords() {
    SetUserAnsiCodePage(1252);
    for (const std::string& w : Lines(WordList)) {
      std::string a = Utf8ToCodePage(w, 1252);
      if (a.find('?') != std::string::npos) continue;
      Ansi.push_back(a);
      std::string lower = a;
      for (char& c : lower) {
        const uint8_t b = uint8_t(c);
        if (b < 0x80) c = char(std::tolower(b));
        if (b >= 0xC0 && b <= 0xDE && b != 0xD7) c = char(b + 0x20);
      }
      AnsiLower.push_back(lower);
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
  hyphens.LoadFromText(LoadFileToString(PatternFile()));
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
  const auto& words = Words().AnsiLower;
  const std::string path = WriteSameDictionary(PatternFile());
  HyphenDict* dict = hnj_hyphen_load(path.c_str());
  std::remove(path.c_str());
  if (!dict) {
    State.SkipWithError("no dictionary");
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
      // The same margins as ours: two letters on each side.
      hnj_hyphen_hyphenate3(dict, w.data(), int(w.size()), marks.data(), nullptr, &rep, &pos, &cut,
                            2, 2, 2, 2);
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
