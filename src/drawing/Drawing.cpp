/*
 * Drawing helpers for the reading line: a two-entry palette, step-wise interpolation of numbers
 * and colours, a gradient drawn as N segments, and a pixel zigzag. All arithmetic goes through the
 * wrapping helpers, so extreme coordinates wrap instead of overflowing.
 */
#include "drawing/Drawing.h"

#include "platform/gfx/Canvas.h"

namespace {
// 32-bit arithmetic that wraps instead of overflowing.
int32_t Add(int32_t A, int32_t B) {
  // Unsigned addition is defined modulo 2^32, and converting back yields the wrapped signed value.
  return int32_t(uint32_t(A) + uint32_t(B));
}
int32_t Sub(int32_t A, int32_t B) {
  return int32_t(uint32_t(A) - uint32_t(B));
}
int32_t Mul(int32_t A, int32_t B) {
  return int32_t(uint32_t(A) * uint32_t(B));
}
// Truncating division; the one quotient that does not fit (MinInt div -1)
// wraps back to MinInt.
int32_t Div(int32_t A, int32_t B) {
  // Negating through Sub keeps MinInt div -1 from overflowing; it yields MinInt.
  return B == -1 ? Sub(0, A) : A / B;
}
int32_t Mod(int32_t A, int32_t B) {
  // Any remainder by -1 is 0, and computing MinInt % -1 directly would overflow.
  return B == -1 ? 0 : A % B;
}
}  // namespace

HPALETTE CreateMonoPalette() {
  const TPaletteEntry Entries[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  return CreatePalette(0x300, Entries, 2);
}

int32_t Interpolate(int32_t A, int32_t B, int32_t I, int32_t N) {
  // N - 1 = 0 would divide by zero.
  if (N == 1) return A;
  // For A 0, B 10, I 3 and N 5, this gives 0 + 30 div 4 = 7.
  return Add(A, Div(Mul(Sub(B, A), I), Sub(N, 1)));
}

TColor BlendColor(TColor C1, TColor C2, int32_t I, int32_t N) {
  return RGB(uint8_t(Interpolate(GetRValue(C1), GetRValue(C2), I, N)),
             uint8_t(Interpolate(GetGValue(C1), GetGValue(C2), I, N)),
             uint8_t(Interpolate(GetBValue(C1), GetBValue(C2), I, N)));
}

void GradientLine(TCanvas& Canvas, TPoint From, TPoint To, TColor C1, TColor C2, int32_t N) {
  Canvas.MoveTo(From.X, From.Y);
  Canvas.Pen.Style = psSolid;
  // With N of 0 or less, only the move to From happens.
  for (int32_t I = 0; I < N; ++I) {
    Canvas.Pen.Color = BlendColor(C1, C2, I, N);
    Canvas.LineTo(Interpolate(From.X, To.X, I, N), Interpolate(From.Y, To.Y, I, N));
  }
}

void DrawZigZag(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Count, int32_t Period) {
  if (Period < 1) return;
  const TColor Color = Canvas.Pen.Color;
  for (int32_t K = 0; K < Count; ++K) {
    // With Period 2, d is 0 for rows 0 and 1 and 1 for rows 2 and 3, so the columns run X - 1, X,
    // X + 1, X and then repeat.
    const int32_t D = Mod(Div(K, Period), 2);
    const int32_t Col =
        Add(Add(Sub(X, Div(Period, 2)), Mul(Period, D)), Mul(Mod(K, Period), Sub(1, Mul(2, D))));
    Canvas.SetPixel(Col, Add(Y, K), Color);
  }
}
