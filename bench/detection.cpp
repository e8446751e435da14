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
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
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

// Cells laid out per second on the reading line's setting (403 pixels,
// Times New Roman at 15 pixels), with and without the US English patterns.
void BM_LayoutCells(benchmark::State& State) {
  SetUserAnsiCodePage(1252);
  const bool hyphenate = State.range(0) != 0;
  const int32_t cells = 2000;
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  TOneLineText text;
  text.SetText(Prose(size_t(cells) * 2));
  auto cat = Catalogue();
  TTexHyphens* hyphens = hyphenate ? cat->GetHyphens(9) : nullptr;
  TCharTrailBuffer trail(0, text);
  for (auto _ : State) {
    trail.Restart(1);
    if (!trail.LayoutTo(cells - 1, canvas, line.Width(), hyphens)) State.SkipWithError("short");
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * cells);
}
BENCHMARK(BM_LayoutCells)->Arg(0)->Arg(1)->ArgNames({"hyphenated"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
