// Language detection over the whole shipped catalogue, the first time (the
// files it needs read and parsed) and once they are loaded, on real English
// and German prose. Each is run beside the plain score over every file (the
// rule the detection started from), on the same text and files in the same
// run, so the ratio shows what guessing the language first saves.
#include "detection/Detection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "text/OneLineText.h"
#include "text/TextUtils.h"

namespace {

std::string Folder() {
  return std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/";
}

std::unique_ptr<THyphenBuffer> Catalogue() {
  auto cat = std::make_unique<THyphenBuffer>(Folder(), GetACP());
  for (const std::string& f : FindPatternFiles(Folder())) cat->AddFile(f);
  return cat;
}

// A paragraph of the detection tests, in the user's code page 1252.
std::string Prose(const std::string& Language) {
  return Utf8ToCodePage(LoadFileToString(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/detect/" +
                                         Language + ".txt"),
                        1252);
}

// Every file loaded and scored on the walk of the text.
int32_t DetectEveryFile(const TOneLineText& Text, THyphenBuffer& Cat, int32_t MaxSteps) {
  int32_t best = -1, bestScore = 0;
  for (int32_t k = 0; k < Cat.Count(); ++k) {
    int32_t pos = 1, steps = 0, score = 0, points, consumed;
    do {
      CountWordHyphens(Text, pos, *Cat.GetHyphens(k), points, consumed);
      pos += consumed;
      score += points;
      ++steps;
    } while (consumed != 0 && steps < MaxSteps);
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}

// The text's code page is 1252 throughout.
int32_t DetectIn1252(const TOneLineText& Text, THyphenBuffer& Cat, int32_t MaxSteps) {
  return DetectHyphenation(Text, 1252, Cat, MaxSteps);
}

using TDetect = int32_t (*)(const TOneLineText&, THyphenBuffer&, int32_t);

void BM_DetectFresh(benchmark::State& State, TDetect Detect, const std::string& Language) {
  SetUserAnsiCodePage(1252);
  TOneLineText text;
  text.SetText(Prose(Language));
  for (auto _ : State) {
    auto cat = Catalogue();
    benchmark::DoNotOptimize(Detect(text, *cat, 200));
  }
}

void BM_DetectWarm(benchmark::State& State, TDetect Detect, const std::string& Language) {
  SetUserAnsiCodePage(1252);
  TOneLineText text;
  text.SetText(Prose(Language));
  auto cat = Catalogue();
  benchmark::DoNotOptimize(Detect(text, *cat, 200));  // loads what it needs
  for (auto _ : State) benchmark::DoNotOptimize(Detect(text, *cat, 200));
}

BENCHMARK_CAPTURE(BM_DetectFresh, en_guessed, DetectIn1252, std::string("en"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectFresh, en_every_file, DetectEveryFile, std::string("en"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectFresh, de_guessed, DetectIn1252, std::string("de"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectFresh, de_every_file, DetectEveryFile, std::string("de"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectWarm, en_guessed, DetectIn1252, std::string("en"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DetectWarm, en_every_file, DetectEveryFile, std::string("en"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DetectWarm, de_guessed, DetectIn1252, std::string("de"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DetectWarm, de_every_file, DetectEveryFile, std::string("de"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
