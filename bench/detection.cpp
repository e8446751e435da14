// Language detection over a catalogue of ten pattern files, the first time
// (every file read and parsed) and once they are loaded; and the layout of a
// hyphenated line beside the same layout without hyphenation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hyphen/HyphenCatalogue.h"
#include "platform/Nls.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"

namespace {

const char* const Files[] = {"de_DE.tex", "fr_FR.tex", "es_ES.tex", "it_IT.tex", "nl_NL.tex",
                             "pt_PT.tex", "pl_PL.tex", "cs_CZ.tex", "en_GB.tex", "en_US.tex"};

std::string Folder() {
  return std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/";
}

std::unique_ptr<THyphenBuffer> Catalogue() {
  auto cat = std::make_unique<THyphenBuffer>(Folder());
  for (const char* f : Files) cat->AddFile(f);
  return cat;
}

// English prose of the word list's words, with line breaks now and then.
std::string Prose(size_t Size) {
  std::ifstream f("/usr/share/dict/american-english");
  std::vector<std::string> words;
  for (std::string s; std::getline(f, s);)
    if (!s.empty() && s.find('\'') == std::string::npos && uint8_t(s[0]) < 128) words.push_back(s);
  if (words.empty()) words = {"the", "reader", "characteristic", "hyphenation", "window"};
  std::mt19937 rng(3);
  std::string text;
  while (text.size() < Size) {
    text += words[rng() % words.size()];
    text += rng() % 15 == 0 ? ".\r\n" : " ";
  }
  return text;
}

void BM_DetectFresh(benchmark::State& State) {
  SetUserAnsiCodePage(1252);
  TOneLineText text;
  text.SetText(Prose(20000));
  for (auto _ : State) {
    auto cat = Catalogue();
    TCharTrailBuffer trail(0, text);
    benchmark::DoNotOptimize(trail.DetectHyphenation(*cat, 200));
  }
}
BENCHMARK(BM_DetectFresh)->Unit(benchmark::kMillisecond);

void BM_DetectWarm(benchmark::State& State) {
  SetUserAnsiCodePage(1252);
  TOneLineText text;
  text.SetText(Prose(20000));
  auto cat = Catalogue();
  TCharTrailBuffer trail(0, text);
  benchmark::DoNotOptimize(trail.DetectHyphenation(*cat, 200));  // loads every file
  for (auto _ : State) benchmark::DoNotOptimize(trail.DetectHyphenation(*cat, 200));
}
BENCHMARK(BM_DetectWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
