#pragma once

#include <cstdint>

#include "platform/gfx/Graphics.h"

class TCanvas;

// The two-colour palette (white, then black) that the reading line carries.
// The caller owns the handle (a bitmap takes it over through SetPalette).
HPALETTE CreateMonoPalette();

// A + (B - A) * I div (N - 1) in 32-bit signed arithmetic with truncating
// division: step I of N from A (I = 0) to B (I = N - 1). The product wraps
// as 32-bit arithmetic does; N = 1, a single step, gives A instead of dividing
// by zero.
int32_t Interpolate(int32_t A, int32_t B, int32_t I, int32_t N);

// Interpolate applied to the red, green and blue channels of C1 and C2.
TColor BlendColor(TColor C1, TColor C2, int32_t I, int32_t N);

// Draws N line segments in a gradient from C1 to C2 with a solid pen: the pen
// moves to From, then for I = 0 .. N - 1 it takes BlendColor(C1, C2, I, N) and
// draws to the point Interpolate(From, To, I, N). Step 0 has length 0 and
// every segment leaves out its end point, so To itself is not drawn.
void GradientLine(TCanvas& Canvas, TPoint From, TPoint To, TColor C1, TColor C2, int32_t N);

// A vertical zigzag of Count pixels in the pen colour, one per row from Y
// down. Row k lies at column X - Period div 2 + Period * d + (k mod Period) *
// (1 - 2d), d = (k div Period) mod 2; with Period 3 the columns run X - 1, X,
// X + 1, X + 2, X + 1, X and repeat. A Period below 1 draws nothing.
void DrawZigZag(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Count, int32_t Period);
