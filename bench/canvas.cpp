// Drawing costs of the reading window's hot paths: the status strip is
// written on every paint, and scrolling copies one glyph column into the line
// every few milliseconds.
#include "platform/gfx/Canvas.h"

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/Bitmap.h"

namespace {

// Both status-strip benchmarks set their canvas up here, so the drawn and the measured text use
// the same face.
void StatusFont(TCanvas& C) {
  TFont F("Arial", 0);
  F.SetSize(8);
  F.SetColor(clWhite);
  C.Font = F;
  C.Brush.Color = RGB(0, 0, 128);
  C.Brush.Style = bsSolid;
}

void BM_TextOutStatusLine(benchmark::State& State) {
  TBitmap B;
  B.SetSize(409, 14);
  StatusFont(B.Canvas());
  const std::string Text = "A rather long book title.txt - chapter one 42% 300 ch/min";
  // Padded to 60 characters: the 57-character title gets three 'x'. Text must stay at most 60
  // long, since the subtraction is unsigned.
  const std::string Line = Text + std::string(60 - Text.size(), 'x');
  for (auto _ : State) {
    B.Canvas().TextOut(2, 0, Line);
    benchmark::DoNotOptimize(B.Bits());
  }
  // Items are the characters drawn, 60 per iteration.
  State.SetItemsProcessed(State.iterations() * int64_t(Line.size()));
}
BENCHMARK(BM_TextOutStatusLine);

void BM_TextWidthStatusLine(benchmark::State& State) {
  TBitmap B;
  // The text is only measured, never drawn, so a one-pixel bitmap is enough.
  B.SetSize(1, 1);
  StatusFont(B.Canvas());
  const std::string Line(60, 'n');
  for (auto _ : State) benchmark::DoNotOptimize(B.Canvas().TextWidth(Line));
}
BENCHMARK(BM_TextWidthStatusLine);

void BM_CopyRectOneColumn(benchmark::State& State) {
  TBitmap Glyph, Line;
  Glyph.SetSize(8, 19);
  Line.SetSize(403, 19);
  int32_t X = 0, Column = 0;
  for (auto _ : State) {
    Line.Canvas().CopyRect(Rect(X, 0, X + 1, 19), Glyph.Canvas(), Rect(Column, 0, Column + 1, 19));
    // X walks the line's 403 columns, 0 to 402, then wraps to 0; Column cycles through the glyph's
    // 8 columns, 7 back to 0.
    X = X == 402 ? 0 : X + 1;
    Column = (Column + 1) & 7;
    benchmark::DoNotOptimize(Line.Bits());
  }
}
BENCHMARK(BM_CopyRectOneColumn);

}  // namespace

BENCHMARK_MAIN();
