/*
 * Exercises the software canvas and bitmap: line drawing, rectangles, fills, clipping, copies
 * between and within bitmaps, resizing, palette ownership and rectangle arithmetic. Most tests
 * draw on a small blank bitmap and compare it with rows of characters built by Picture, so an
 * expected result reads like the pixels themselves. Table-driven tests make a fresh bitmap for
 * every case, so that no case sees another's drawing. The CopyRect tests instead give every pixel
 * a distinct value and compare the raw bits with a pixel-by-pixel model.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace {

// Colours distinct from clWhite and clBlack, so that Picture can tell them apart as 'r' and 'b'.
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Blue = RGB(0, 0, 255);

// A bitmap of W x H pixels of one colour.
void Blank(TBitmap& B, int32_t W, int32_t H, TColor Color = clWhite) {
  // Resizing fills the pixels it adds with the brush colour (see
  // ResizeKeepsTopLeftAndFillsWithTheBrush), so the brush is set first and the size dropped to
  // zero, which makes every pixel a new one.
  B.Canvas().Brush.Color = Color;
  B.SetSize(0, 0);
  B.SetSize(W, H);
  // The brush goes back to white whatever Color was, so callers start from a known brush.
  B.Canvas().Brush.Color = clWhite;
}

// The picture as rows of characters: '.' white, '#' black, 'r' red, 'b'
// blue, '?' anything else.
std::vector<std::string> Picture(TBitmap& B) {
  std::vector<std::string> Rows;
  for (int32_t Y = 0; Y < B.Height(); ++Y) {
    std::string Row;
    for (int32_t X = 0; X < B.Width(); ++X) {
      const TColor C = B.Canvas().Pixel(X, Y);
      // Any other colour, CLR_INVALID included, becomes '?', so a stray colour shows up in the
      // failure output instead of matching by accident.
      Row += C == clWhite ? '.' : C == clBlack ? '#' : C == Red ? 'r' : C == Blue ? 'b' : '?';
    }
    Rows.push_back(Row);
  }
  return Rows;
}

TEST(Canvas, LinesLeaveOutTheirEndPointInEveryDirection) {
  struct TCase {
    TPoint From, To;
    std::vector<std::string> Expected;
  };
  // LineTo sets every pixel from the start up to but not including the end: (1,2) to (5,2) marks x
  // = 1..4, and the reverse marks x = 5..2.
  const TCase Cases[] = {
      {{1, 2}, {5, 2}, {"......", "......", ".####.", "......", "......"}},
      {{5, 2}, {1, 2}, {"......", "......", "..####", "......", "......"}},
      {{2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......"}},
      {{2, 4}, {2, 0}, {"......", "..#...", "..#...", "..#...", "..#..."}},
      {{0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
      {{4, 4}, {0, 0}, {"......", ".#....", "..#...", "...#..", "....#."}},
      {{4, 0}, {0, 4}, {"....#.", "...#..", "..#...", ".#....", "......"}},
      {{0, 4}, {4, 0}, {"......", "...#..", "..#...", ".#....", "#....."}},
      // A slope of 1/3 without ties: the same pixels from either end.
      {{0, 0}, {6, 2}, {"##....", "..###.", ".....#", "......", "......"}},
      {{6, 2}, {0, 0}, {".#....", "..###.", ".....#", "......", "......"}},
      {{1, 0}, {3, 5}, {".#....", ".#....", "..#...", "..#...", "...#.."}},
      // Lines that leave the bitmap are cut at its edges.
      {{-3, 1}, {100, 1}, {"......", "######", "......", "......", "......"}},
      {{INT32_MIN, 3}, {INT32_MAX, 3}, {"......", "......", "......", "######", "......"}},
      {{-2, -2}, {8, 8}, {"#.....", ".#....", "..#...", "...#..", "....#."}},
      {{3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}},
  };
  for (const TCase& C : Cases) {
    TBitmap B;
    Blank(B, 6, 5);
    B.Canvas().MoveTo(C.From.X, C.From.Y);
    B.Canvas().Pen.Color = clBlack;
    B.Canvas().LineTo(C.To.X, C.To.Y);
    EXPECT_EQ(Picture(B), C.Expected)
        << C.From.X << "," << C.From.Y << " -> " << C.To.X << "," << C.To.Y;
    // PenPos ends at the target even when the line is cut at the edges or the target lies far
    // outside, as in the INT32_MIN and INT32_MAX case.
    EXPECT_EQ(B.Canvas().PenPos, C.To);
  }
}

TEST(Canvas, ClearPenOnlyMovesAndClipRectLimitsLines) {
  TBitmap B;
  Blank(B, 6, 3);
  TCanvas& C = B.Canvas();
  // With psClear, LineTo only moves PenPos, so row 0 stays white.
  C.Pen.Style = psClear;
  C.MoveTo(0, 0);
  C.LineTo(6, 0);
  EXPECT_EQ(C.PenPos, Point(6, 0));
  C.Pen.Style = psSolid;
  // The clip (2,0,4,3) lets the row-1 line mark only x = 2 and 3.
  C.SetClipRect(Rect(2, 0, 4, 3));
  C.MoveTo(0, 1);
  C.LineTo(6, 1);
  // After the reset, row 2 is drawn across its full width; its end point (6,2) lies outside the
  // bitmap anyway.
  C.ResetClipRect();
  C.MoveTo(0, 2);
  C.LineTo(6, 2);
  EXPECT_EQ(Picture(B), (std::vector<std::string>{"......", "..##..", "######"}));
}

TEST(Canvas, RectangleOutlineFillAndClearBrush) {
  struct TCase {
    TBrushStyle Brush;
    TPenStyle Pen;
    TRect R;
    std::vector<std::string> Expected;
  };
  // With a pen, (1,1,5,4) covers columns 1..4 and rows 1..3, with the outline on its border and
  // the brush inside. Without a pen, the fill stops one short on both axes. A zero width (2,1,2,4)
  // draws nothing.
  const TCase Cases[] = {
      {bsSolid, psSolid, {1, 1, 5, 4}, {"......", ".####.", ".#rr#.", ".####.", "......"}},
      {bsClear, psSolid, {1, 1, 5, 4}, {"......", ".####.", ".#..#.", ".####.", "......"}},
      // Corners given the other way round make the same rectangle.
      {bsSolid, psSolid, {5, 4, 1, 1}, {"......", ".####.", ".#rr#.", ".####.", "......"}},
      // Without a pen the fill loses its right column and bottom row.
      {bsSolid, psClear, {1, 1, 5, 4}, {"......", ".rrr..", ".rrr..", "......", "......"}},
      {bsSolid, psSolid, {0, 0, 1, 5}, {"#.....", "#.....", "#.....", "#.....", "#....."}},
      {bsSolid, psSolid, {2, 1, 2, 4}, {"......", "......", "......", "......", "......"}},
      {bsSolid, psSolid, {-2, -2, 3, 3}, {"rr#...", "rr#...", "###...", "......", "......"}},
  };
  for (const TCase& C : Cases) {
    TBitmap B;
    Blank(B, 6, 5);
    B.Canvas().Pen.Color = clBlack;
    B.Canvas().Pen.Style = C.Pen;
    B.Canvas().Brush.Color = Red;
    B.Canvas().Brush.Style = C.Brush;
    B.Canvas().Rectangle(C.R);
    EXPECT_EQ(Picture(B), C.Expected)
        << C.R.Left << "," << C.R.Top << "," << C.R.Right << "," << C.R.Bottom;
  }
}

TEST(Canvas, FillRectUsesTheBrushAndStaysInside) {
  TBitmap B;
  Blank(B, 6, 5);
  TCanvas& C = B.Canvas();
  C.Brush.Color = Red;
  C.Brush.Style = bsClear;  // FillRect fills whatever the style
  // The rectangle is cut at the bitmap edges, leaving columns 0..1 of rows 0..1.
  C.FillRect(Rect(-5, -5, 2, 2));
  C.FillRect(Rect(5, 3, 2, 1));  // reversed: empty, nothing
  EXPECT_EQ(Picture(B),
            (std::vector<std::string>{"rr....", "rr....", "......", "......", "......"}));
  // The clip leaves only columns 0..2 of row 4 drawable, so a full-size fill and SetPixel at (5,4)
  // must both stay inside it.
  C.SetClipRect(Rect(0, 4, 3, 5));
  C.Brush.Color = clBlack;
  C.FillRect(Rect(0, 0, 6, 5));
  C.SetPixel(5, 4, clBlack);  // outside the clip
  EXPECT_EQ(Picture(B)[4], "###...");
  EXPECT_EQ(C.Pixel(1, 4), clBlack);
  // Pixel returns CLR_INVALID outside the bitmap; its right and bottom edges are exclusive, so x =
  // 6 and y = 5 are already outside.
  EXPECT_EQ(C.Pixel(-1, 0), CLR_INVALID);
  EXPECT_EQ(C.Pixel(6, 0), CLR_INVALID);
  EXPECT_EQ(C.Pixel(0, 5), CLR_INVALID);
}

// Every source pixel gets a colour of its own so that a copy shows where
// each pixel came from.
void Numbered(TBitmap& B, int32_t W, int32_t H, uint32_t Base) {
  B.SetSize(W, H);
  // Pixel (X,Y) holds Base + Y*W + X; for example, (2,1) of a 5-wide bitmap holds Base + 7.
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) B.ScanLine(Y)[X] = Base + uint32_t(Y * W + X);
}

TEST(Canvas, CopyRectIsClippedAtEveryEdge) {
  struct TCase {
    TRect Dest, Source;
  };
  const TCase Cases[] = {
      {{0, 0, 4, 3}, {0, 0, 4, 3}},
      {{2, 1, 6, 4}, {1, 1, 5, 4}},
      {{-2, -1, 3, 3}, {0, 0, 5, 4}},  // destination off the top-left
      {{3, 2, 10, 9}, {0, 0, 7, 7}},   // off the bottom-right
      {{0, 0, 5, 4}, {-3, -2, 2, 2}},  // source off its top-left
      {{0, 0, 9, 9}, {2, 1, 11, 10}},  // source off its bottom-right
      {{0, 0, 1, 5}, {4, 0, 5, 5}},    // one column, as the scrolling does
      {{0, 0, 0, 4}, {0, 0, 3, 3}},    // zero width
      {{0, 0, 3, 3}, {2, 2, 2, 5}},    // zero width at the source
      {{4, 4, 1, 1}, {0, 0, 3, 3}},    // negative size
      {{-100, -100, 100, 100}, {-100, -100, 100, 100}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, INT32_MAX, INT32_MAX}},
      {{0, 0, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {{INT32_MAX - 1, 0, INT32_MAX, 3}, {0, 0, 1, 3}},
      {{5, 4, 6, 5}, {4, 3, 5, 4}},  // the last pixel of each
      {{6, 0, 8, 2}, {0, 0, 2, 2}},  // entirely outside the destination
      {{0, 0, 2, 2}, {5, 4, 7, 6}},  // entirely outside the source
  };
  // Every case runs once without a clip and once with the clip (1,1,4,3), so that clipping at the
  // rectangles' edges and clipping by the clip are checked together.
  for (const TRect& Clip : {Rect(0, 0, 6, 5), Rect(1, 1, 4, 3)}) {
    for (const TCase& C : Cases) {
      TBitmap Src, Dst;
      Numbered(Src, 5, 4, 0x100000);
      Numbered(Dst, 6, 5, 0x200000);
      // The expectation starts as the untouched 6x5 destination, so any pixel the model skips must
      // keep its value.
      std::vector<uint32_t> Expected(Dst.Bits(), Dst.Bits() + 30);
      // The model: pixel by pixel, each one checked on its own.
      const int64_t W =
          std::min(int64_t(C.Dest.Right) - C.Dest.Left, int64_t(C.Source.Right) - C.Source.Left);
      // The copied size is the smaller of the two widths and heights, computed in 64 bits so that
      // INT32_MAX - INT32_MIN cannot overflow; a zero or negative size copies nothing.
      const int64_t H =
          std::min(int64_t(C.Dest.Bottom) - C.Dest.Top, int64_t(C.Source.Bottom) - C.Source.Top);
      for (int32_t DY = Clip.Top; DY < Clip.Bottom; ++DY)
        for (int32_t DX = Clip.Left; DX < Clip.Right; ++DX) {
          const int64_t I = DX - int64_t(C.Dest.Left), J = DY - int64_t(C.Dest.Top);
          const int64_t SX = C.Source.Left + I, SY = C.Source.Top + J;
          if (I < 0 || J < 0 || I >= W || J >= H || SX < 0 || SY < 0 || SX >= 5 || SY >= 4)
            continue;
          // For example, with destination (2,1,6,4) and source (1,1,5,4), destination pixel (3,2)
          // has I = J = 1 and takes source (2,2), which holds 0x100000 + 12.
          Expected[size_t(DY * 6 + DX)] = 0x100000 + uint32_t(SY * 5 + SX);
        }
      // The clip is set before the copy, so CopyRect must honour it as well as both bitmaps'
      // bounds.
      Dst.Canvas().SetClipRect(Clip);
      Dst.Canvas().CopyRect(C.Dest, Src.Canvas(), C.Source);
      EXPECT_EQ(std::vector<uint32_t>(Dst.Bits(), Dst.Bits() + 30), Expected)
          << "dest " << C.Dest.Left << "," << C.Dest.Top << "," << C.Dest.Right << ","
          << C.Dest.Bottom << " source " << C.Source.Left << "," << C.Source.Top << ","
          << C.Source.Right << "," << C.Source.Bottom << " clip " << Clip.Left;
    }
  }
}

TEST(Canvas, CopyRectWithinOneBitmapAndDraw) {
  TBitmap B;
  Numbered(B, 4, 4, 0);
  // Shift down and right by one over the overlapping area.
  B.Canvas().CopyRect(Rect(1, 1, 4, 4), B.Canvas(), Rect(0, 0, 3, 3));
  // Each copied value is the original from one up and one left: (2,2) holds 5 from (1,1), not the
  // 0 that (1,1) receives in the same call, so the overlap is copied as if from the picture before
  // the call.
  const uint32_t Shifted[16] = {0, 1, 2, 3, 4, 0, 1, 2, 8, 4, 5, 6, 12, 8, 9, 10};
  EXPECT_EQ(std::vector<uint32_t>(B.Bits(), B.Bits() + 16),
            std::vector<uint32_t>(Shifted, Shifted + 16));
  // And back up and left.
  Numbered(B, 4, 4, 0);
  B.Canvas().CopyRect(Rect(0, 0, 3, 3), B.Canvas(), Rect(1, 1, 4, 4));
  // Here (0,0) gets 5 from (1,1) and (2,2) gets 15; column 3 and row 3 keep their values.
  const uint32_t Back[16] = {5, 6, 7, 3, 9, 10, 11, 7, 13, 14, 15, 11, 12, 13, 14, 15};
  EXPECT_EQ(std::vector<uint32_t>(B.Bits(), B.Bits() + 16), std::vector<uint32_t>(Back, Back + 16));

  TBitmap Small, Target;
  Blank(Small, 2, 2, clBlack);
  Blank(Target, 4, 3);
  // The 2x2 black square placed at (3,-1) has only (3,0) inside the target; the next one, at
  // (-1,2), has only (0,2) inside.
  Target.Canvas().Draw(3, -1, Small);
  Target.Canvas().Draw(-1, 2, Small);
  TBitmap Empty;
  // Drawing an empty bitmap leaves the target unchanged.
  Target.Canvas().Draw(0, 0, Empty);
  EXPECT_EQ(Picture(Target), (std::vector<std::string>{"...#", "....", "#..."}));
}

TEST(Bitmap, ResizeKeepsTopLeftAndFillsWithTheBrush) {
  TBitmap B;
  EXPECT_TRUE(B.Empty());
  B.SetSize(2, 2);
  EXPECT_EQ(Picture(B), (std::vector<std::string>{"..", ".."}));
  B.Canvas().SetPixel(0, 0, clBlack);
  B.Canvas().SetPixel(1, 1, Blue);
  B.Canvas().Brush.Color = Red;
  // Widening adds column 2 in the brush colour (red), and heightening then adds row 2 the same
  // way, while the old pixels stay at the top left.
  B.SetWidth(3);
  B.SetHeight(3);
  EXPECT_EQ(Picture(B), (std::vector<std::string>{"#.r", ".br", "rrr"}));
  B.SetSize(1, 2);
  EXPECT_EQ(Picture(B), (std::vector<std::string>{"#", "."}));

  // A zero side discards the picture but keeps the other side.
  B.SetHeight(0);
  EXPECT_TRUE(B.Empty());
  EXPECT_EQ(B.Width(), 1);
  B.Canvas().Brush.Color = Blue;
  // With a zero height, the pixels come back entirely new in the current brush colour, blue.
  B.SetHeight(2);
  EXPECT_EQ(Picture(B), (std::vector<std::string>{"b", "b"}));
  // A negative width is stored as 0, which empties the bitmap.
  B.SetWidth(-4);
  EXPECT_EQ(B.Width(), 0);
  EXPECT_TRUE(B.Empty());
  // Drawing on an empty bitmap does nothing.
  B.Canvas().FillRect(Rect(0, 0, 5, 5));
  B.Canvas().MoveTo(0, 0);
  B.Canvas().LineTo(5, 5);
  EXPECT_EQ(B.Canvas().Pixel(0, 0), CLR_INVALID);
}

// SetPalette takes ownership: replacing a palette frees the old one, and destroying the bitmap
// frees the current one. A freed handle reports version 0.
TEST(Bitmap, OwnsItsPalette) {
  const TPaletteEntry Entries[1] = {{1, 2, 3, 0}};
  const HPALETTE First = CreatePalette(0x300, Entries, 1);
  const HPALETTE Second = CreatePalette(0x300, Entries, 1);
  {
    TBitmap B;
    B.SetPalette(First);
    EXPECT_EQ(B.Palette(), First);
    B.SetPalette(Second);
    EXPECT_EQ(GetPaletteVersion(First), 0) << "the replaced palette is freed";
    EXPECT_EQ(GetPaletteVersion(Second), 0x300);
  }
  EXPECT_EQ(GetPaletteVersion(Second), 0) << "the bitmap frees its palette";
}

TEST(Graphics, PaletteHandles) {
  const TPaletteEntry Entries[3] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {1, 2, 3, 4}};
  const HPALETTE P = CreatePalette(0x300, Entries, 3);
  ASSERT_NE(P, 0u);
  EXPECT_EQ(GetPaletteVersion(P), 0x300);
  TPaletteEntry Out[4] = {};
  // Entries are copied from index 1 only to the end of the palette, so 2 of the 4 requested arrive
  // and Out[2] keeps its zero.
  EXPECT_EQ(GetPaletteEntries(P, 1, 4, Out), 2);
  EXPECT_EQ(Out[0].peRed, 0);
  EXPECT_EQ(Out[1].peGreen, 2);
  EXPECT_EQ(Out[1].peFlags, 4);
  EXPECT_EQ(Out[2].peRed, 0) << "nothing beyond the palette";
  EXPECT_EQ(GetPaletteEntries(P, 3, 1, Out), 0);
  // With no buffer and a count of 0, the call returns the number of entries in the palette.
  EXPECT_EQ(GetPaletteEntries(P, 0, 0, nullptr), 3);
  EXPECT_EQ(CreatePalette(0x300, nullptr, 2), 0u);

  // A handle can be deleted only once; after that, it and handle 0 are refused.
  EXPECT_TRUE(DeletePalette(P));
  EXPECT_FALSE(DeletePalette(P));
  EXPECT_EQ(GetPaletteEntries(P, 0, 3, Out), 0);
  EXPECT_FALSE(DeletePalette(0));
  // A handle is not given out again after its palette is gone.
  const HPALETTE Next = CreatePalette(0x300, Entries, 1);
  EXPECT_NE(Next, P);
  DeletePalette(Next);
}

TEST(Graphics, IntersectAndUnionRect) {
  struct TCase {
    TRect A, B, Intersection, Union;
  };
  // An empty result is a default TRect: rectangles that only touch intersect to nothing, and an
  // empty input leaves a union unchanged.
  const TCase Cases[] = {
      {{0, 0, 4, 4}, {2, 1, 6, 3}, {2, 1, 4, 3}, {0, 0, 6, 4}},
      {{0, 0, 2, 2}, {2, 0, 4, 2}, {}, {0, 0, 4, 2}},  // touching edges share nothing
      {{0, 0, 2, 2}, {5, 5, 5, 9}, {}, {0, 0, 2, 2}},  // an empty one adds nothing
      {{3, 3, 1, 1}, {0, 0, 0, 0}, {}, {}},
      {{-5, -5, 5, 5}, {-1, -2, 1, 2}, {-1, -2, 1, 2}, {-5, -5, 5, 5}},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(IntersectRect(C.A, C.B), C.Intersection);
    // Both argument orders are checked, so neither function may depend on which rectangle comes
    // first.
    EXPECT_EQ(IntersectRect(C.B, C.A), C.Intersection);
    EXPECT_EQ(UnionRect(C.A, C.B), C.Union);
    EXPECT_EQ(UnionRect(C.B, C.A), C.Union);
  }
}

}  // namespace
