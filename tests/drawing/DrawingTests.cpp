#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "drawing/Drawing.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace {

TEST(Drawing, InterpolateAndBlendColor) {
  struct TCase {
    int32_t A, B, I, N, Result;
  };
  const TCase Cases[] = {
      {0, 10, 0, 11, 0},        {0, 10, 10, 11, 10},
      {0, 10, 3, 11, 3},        {134, 201, 18, 20, 197},  // 134 + 67 * 18 div 19 = 134 + 63
      {255, 0, 1, 20, 242},     {0, 255, 1, 20, 13},      // truncation toward zero
      {10, 0, 1, 4, 7},         {0, -10, 1, 4, -3},
      {5, 7, 0, 2, 5},          {5, 7, 3, 2, 11},  // I beyond N - 1 extrapolates
      {3, 9, 0, 1, 3},                             // a single step: no division by zero
      {0, INT32_MAX, 2, 3, -1},                    // the product wraps: 2 * MaxInt = -2
      {INT32_MIN, 0, 1, 0, 0},                     // div -1 of MinInt wraps
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Interpolate(C.A, C.B, C.I, C.N), C.Result)
        << C.A << " " << C.B << " " << C.I << " " << C.N;

  EXPECT_EQ(BlendColor(clWhite, clBlack, 0, 20), clWhite);
  EXPECT_EQ(BlendColor(clWhite, clBlack, 19, 20), clBlack);
  EXPECT_EQ(BlendColor(clWhite, clBlack, 1, 20), RGB(242, 242, 242));
  // Each channel on its own: red is the lowest byte, blue the third.
  EXPECT_EQ(BlendColor(RGB(10, 100, 200), RGB(20, 50, 0), 1, 3), RGB(15, 75, 100));
}

// A one-row strip of pixels as RGB triples, for readable failures.
std::string Row(TCanvas& C, int32_t From, int32_t To) {
  std::string S;
  for (int32_t X = From; X < To; ++X) {
    const TColor P = C.Pixel(X, 0);
    S += std::to_string(GetRValue(P)) + "/" + std::to_string(GetGValue(P)) + "/" +
         std::to_string(GetBValue(P)) + " ";
  }
  return S;
}

TEST(Drawing, GradientLineStepsLeaveOutTheirEnds) {
  TBitmap B;
  B.SetSize(12, 1);
  TCanvas& C = B.Canvas();
  C.Pen.Style = psClear;  // the gradient makes the pen solid itself
  // Ten pixels, eleven steps: step 0 has length 0, so column X takes the
  // colour of step X + 1, and the end column 10 is left alone.
  GradientLine(C, Point(0, 0), Point(10, 0), RGB(0, 0, 0), RGB(100, 50, 250), 11);
  std::string Expected;
  for (int32_t X = 0; X < 10; ++X) {
    const TColor P = BlendColor(RGB(0, 0, 0), RGB(100, 50, 250), X + 1, 11);
    Expected += std::to_string(GetRValue(P)) + "/" + std::to_string(GetGValue(P)) + "/" +
                std::to_string(GetBValue(P)) + " ";
  }
  Expected += "255/255/255 255/255/255 ";
  EXPECT_EQ(Row(C, 0, 12), Expected);
  EXPECT_EQ(C.Pen.Style, psSolid);
  EXPECT_EQ(C.PenPos, Point(10, 0));
}

TEST(Drawing, UnderlineStripOfTheDesignedWindow) {
  // The spot the reading line is underlined with, for a line 403 pixels wide.
  const int32_t L = 403;
  TBitmap B;
  B.SetSize(L, 1);
  TCanvas& C = B.Canvas();
  GradientLine(C, Point(L / 3, 0), Point(L / 2, 0), clWhite, clBlack, 20);
  GradientLine(C, Point(L / 2, 0), Point(L - L / 3, 0), clBlack, clWhite, 20);
  EXPECT_EQ(Row(C, 195, 203), "14/14/14 14/14/14 0/0/0 0/0/0 0/0/0 0/0/0 13/13/13 13/13/13 ");
  for (int32_t X = 0; X < L; ++X) {
    const bool Black = C.Pixel(X, 0) == clBlack;
    EXPECT_EQ(Black, X >= 197 && X <= 200) << X;
  }
  EXPECT_EQ(C.Pixel(133, 0), clWhite);
  EXPECT_EQ(C.Pixel(269, 0), clWhite);
  EXPECT_EQ(Row(C, 134, 136), "242/242/242 242/242/242 ");  // step 1 starts at the left end
}

TEST(Drawing, ZigZagColumns) {
  TBitmap B;
  B.SetSize(7, 13);
  TCanvas& C = B.Canvas();
  C.Pen.Color = clBlack;
  DrawZigZag(C, 3, 0, 12, 3);
  const int32_t Columns[12] = {2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4, 3};
  for (int32_t Y = 0; Y < 13; ++Y)
    for (int32_t X = 0; X < 7; ++X)
      EXPECT_EQ(C.Pixel(X, Y) == clBlack, Y < 12 && X == Columns[Y]) << X << "," << Y;

  // Rows below the bitmap and a degenerate period draw nothing outside.
  B.SetSize(0, 0);
  B.SetSize(7, 4);
  DrawZigZag(C, 0, 2, 5, 3);
  DrawZigZag(C, 3, 0, 4, 0);
  DrawZigZag(C, 3, 0, 4, -2);
  EXPECT_EQ(C.Pixel(0, 3), clBlack);  // row 1 of the zigzag, column X
  int32_t Black = 0;
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 7; ++X) Black += C.Pixel(X, Y) == clBlack;
  EXPECT_EQ(Black, 1) << "column -1 of row 0 is cut";
}

TEST(Drawing, MonoPalette) {
  const HPALETTE P = CreateMonoPalette();
  ASSERT_NE(P, 0u);
  TPaletteEntry E[3] = {};
  EXPECT_EQ(GetPaletteVersion(P), 0x300);
  EXPECT_EQ(GetPaletteEntries(P, 0, 3, E), 2);
  EXPECT_EQ(E[0].peRed + E[0].peGreen + E[0].peBlue, 3 * 255);
  EXPECT_EQ(E[1].peRed + E[1].peGreen + E[1].peBlue, 0);
  EXPECT_EQ(E[0].peFlags + E[1].peFlags, 0);
  EXPECT_TRUE(DeletePalette(P));
}

}  // namespace
