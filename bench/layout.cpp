// Cells laid out per second on the reading line's own setting: a 403-pixel
// line in Times New Roman at 15 pixels, every cell measured and its glyph
// rendered.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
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

// A relayout of the cells of a window's ring (a resize, Page Down) in Chinese
// held as Unicode: every cell measured and drawn from a fallback face.
void BM_RelayoutChinese(benchmark::State& State) {
  const int32_t cells = int32_t(State.range(0));
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  static const char* const words[] = {"人人", "生而", "自由", "，",   "在", "尊严", "和",
                                      "权利", "上",   "一律", "平等", "。", "他们", "赋有"};
  std::string zh;
  for (int i = 0; zh.size() < size_t(cells) * 12; ++i) zh += words[(i * 5) % 14];
  TOneLineText text;
  text.SetWideText(zh, 1252);
  TCharTrailBuffer trail(0, text);
  for (auto _ : State) {
    trail.Restart(1);
    if (!trail.LayoutTo(cells - 1, canvas, line.Width(), nullptr)) State.SkipWithError("short");
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * cells);
}
// The same relayout in Hindi (Arg 0) and Arabic (Arg 1), real prose held as
// Unicode: every word shaped, its strip drawn and cut into its clusters.
void BM_RelayoutShaped(benchmark::State& State) {
  const int32_t cells = 200;
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  const std::string file = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/scripts/" +
                           (State.range(0) == 0 ? "hi.txt" : "ar.txt");
  std::ifstream in(file, std::ios::binary);
  const std::string piece((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (piece.empty()) {
    State.SkipWithError("no sample text");
    return;
  }
  std::string prose;
  while (prose.size() < size_t(cells) * 40) prose += piece + ' ';
  TOneLineText text;
  text.SetWideText(prose, 1252);
  TCharTrailBuffer trail(0, text);
  for (auto _ : State) {
    trail.Restart(1);
    if (!trail.LayoutTo(cells - 1, canvas, line.Width(), nullptr)) State.SkipWithError("short");
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * cells);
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
BENCHMARK(BM_RelayoutChinese)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutShaped)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
