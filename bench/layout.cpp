// Cells laid out per second on the reading line's own setting: a 403-pixel
// line in Times New Roman at 15 pixels, every cell measured and its glyph
// rendered.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "hyphen/TexHyphens.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/FileStream.h"
#include "text/CharTrail.h"
#include "text/TextUtils.h"

namespace {

std::string Prose(size_t Size) {
  const char* words[] = {"the",     "reader",    "line", "scrolls",        "and",  "of",
                         "window",  "text",      "head", "moves",          "over", "to",
                         "quietly", "underline", "spot", "characteristic", "a",    "well-known"};
  std::mt19937 rng(11);
  std::string s;
  while (s.size() < Size) {
    s += words[rng() % std::size(words)];
    s += rng() % 12 == 0 ? ".\r\n" : " ";
  }
  return s;
}

// Lays out the first Cells cells from a fresh restart, as a jump or a new
// text does; with Arg 1 every word that does not fit is hyphenated with the
// US English patterns.
void BM_LayoutCells(benchmark::State& State) {
  const int32_t cells = int32_t(State.range(0));
  std::unique_ptr<TTexHyphens> hyphens;
  if (State.range(1) != 0) {
    const std::string file = std::string(PELVANCE_BINARY_DIR) + "/bin/hyphenation/en_US.tex";
    if (!FileExists(file)) {
      State.SkipWithError("no en_US.tex: build the pattern_files target");
      return;
    }
    hyphens = std::make_unique<TTexHyphens>(0x0409);
    hyphens->LoadFromText(LoadFileToString(file));
  }
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  TOneLineText text;
  text.SetText(Prose(size_t(cells) * 2));
  TCharTrailBuffer trail(0, text);
  for (auto _ : State) {
    trail.Restart(1);
    if (!trail.LayoutTo(cells - 1, canvas, line.Width(), hyphens.get()))
      State.SkipWithError("short");
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * cells);
  int32_t split = 0;
  for (int32_t i = 0; i < trail.Count(); ++i)
    split += trail.Item(i).Ch == '-' && text.CharAt(trail.Item(i).TextPos) != '-';
  State.counters["split_words"] = split;
}

// Scrolling: the next word laid out at the end and cells dropped at the
// front, the trail staying about two lines long.
void BM_ScrollCells(benchmark::State& State) {
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  TOneLineText text;
  text.SetText(Prose(4u << 20));
  TCharTrailBuffer trail(0, text);
  int64_t added = 0;
  for (auto _ : State) {
    const int32_t before = trail.Count();
    if (!trail.LayoutTo(trail.Count(), canvas, line.Width(), nullptr)) {
      trail.Restart(1);
      continue;
    }
    added += trail.Count() - before;
    while (trail.Count() > 120) trail.DeleteFirst();
  }
  State.SetItemsProcessed(added);
}

}  // namespace

BENCHMARK(BM_LayoutCells)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->ArgNames({"cells", "hyphens"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollCells);
BENCHMARK_MAIN();
