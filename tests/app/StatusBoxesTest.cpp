#include "app/AppFixture.h"

namespace {

// The boxes as designed in a strip S pixels high at client width W, drawn
// with one-pixel strokes (end points excluded).
void DrawDesignedBoxes(TCanvas& C, int32_t W, int32_t S) {
  const int32_t side = S - 3;
  const int32_t run = side - 4;
  C.Pen.Color = clWhite;
  C.Brush.Style = bsClear;
  C.Rectangle(W - S, 2, W - S + side, 2 + side);
  C.MoveTo(W - S + 2, 4);
  C.LineTo(W - S + 2 + run, 4 + run);
  C.MoveTo(W - S + side - 3, 4);
  C.LineTo(W - S + side - 3 - run, 4 + run);
  C.Rectangle(W - 2 * S, 2, W - 2 * S + side, 2 + side);
  C.MoveTo(W - 2 * S + 2, side - 1);
  C.LineTo(W - S - 5, side - 1);
}

struct TRestoreDpi {
  ~TRestoreDpi() { TFont::SetPixelsPerInch(96); }
};

}  // namespace

// The minimize and close boxes, pixel for pixel, against the strokes as
// designed: a square outline, a cross of two mirrored strokes, a bar.
TEST_F(TAppTest, StatusBoxesArePaintedAsDesigned) {
  TCorvennaForm& f = Start();
  Paint();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  ASSERT_GT(s, 10);
  ASSERT_LT(s, 28);

  TBitmap expected;
  expected.SetSize(w, s);
  TCanvas& c = expected.Canvas();
  c.Brush.Color = clBlack;
  c.FillRect(Rect(0, 0, w, s));
  DrawDesignedBoxes(c, w, s);
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = w - 2 * s; x < w; ++x)
      EXPECT_EQ(ScreenPixel(x, y) == clWhite, c.Pixel(x, y) == clWhite) << x << "," << y;
}

// On denser screens, with settings from a normal one: the strip shows the
// whole file name with its figures, and the boxes are the designed ones
// grown with the strip, their strokes as thick as the strip is tall in
// designed strips, so that the cross is a cross and no hairline.
TEST_F(TAppTest, TheStripAndItsBoxesAtHigherResolutions) {
  TRestoreDpi restore;
  int32_t s96 = 0;
  for (const int32_t dpi : {96, 144, 192}) {
    TFont::SetPixelsPerInch(dpi);
    WriteFile("book.txt", Words(300));
    // Written by an older copy on a normal screen: no resolution kept.
    WriteFile("pelvance.ini", "[MAIN]\r\nWidth=409\r\n");
    TCorvennaForm& f = Start();
    f.OpenTextFile(Dir + "/book.txt", 1);
    Paint();
    const int32_t s = f.StatusHeight();
    const int32_t w = f.ClientWidth();
    EXPECT_EQ(w, (409 * dpi + 48) / 96) << dpi;
    const std::string shown = f.FitStatusText(f.StatusBitmap()->Canvas());
    EXPECT_EQ(shown, f.StatusText()) << dpi;
    EXPECT_NE(shown.find(" - book.txt 0% 300 ch/min "), std::string::npos) << shown;

    // The strip scales with the resolution; so do the strokes.
    if (dpi == 96) s96 = s;
    EXPECT_NEAR(double(s), double(s96) * dpi / 96, 2.0) << dpi;
    const int32_t k = std::max((s + 7) / 14, 1);
    EXPECT_EQ(k, dpi / 96) << dpi;
    const int32_t side = s - 3 * k;
    const int32_t top = 2 * k;
    const int32_t inset = 2 * k;
    auto white = [&](int32_t X, int32_t Y) { return ScreenPixel(X, Y) == clWhite; };
    for (const int32_t left : {w - s, w - 2 * s}) {
      // A closed outline k pixels thick, and nothing outside it.
      for (int32_t i = 0; i < side; ++i)
        for (int32_t t = 0; t < k; ++t) {
          EXPECT_TRUE(white(left + i, top + t) && white(left + i, top + side - 1 - t) &&
                      white(left + t, top + i) && white(left + side - 1 - t, top + i))
              << dpi << ": outline at " << i;
        }
      for (int32_t x = left - 1; x <= left + side; ++x) {
        EXPECT_FALSE(white(x, top - 1)) << dpi << " above the box at " << x;
        EXPECT_FALSE(white(x, top + side)) << dpi << " below the box at " << x;
      }
    }
    // The cross: its two strokes mirror each other in the close box, each
    // k pixels wide along its diagonal, and meet in the middle.
    const int32_t left = w - s;
    int32_t ink = 0;
    for (int32_t y = top + k; y < top + side - k; ++y)
      for (int32_t x = left + k; x < left + side - k; ++x) {
        EXPECT_EQ(white(x, y), white(2 * left + side - 1 - x, y)) << dpi << ": " << x << "," << y;
        ink += white(x, y);
      }
    const int32_t run = side - 2 * inset;
    EXPECT_GE(ink, 2 * k * run - 2 * k * k) << dpi;
    EXPECT_LE(ink, 2 * k * run) << dpi;
    for (int32_t d = 0; d < run; ++d) {
      EXPECT_TRUE(white(left + inset + d, top + inset + d)) << dpi << ": stroke 1 at " << d;
      EXPECT_TRUE(white(left + side - 1 - inset - d, top + inset + d))
          << dpi << ": stroke 2 at " << d;
    }
    // The minimize box holds its bar, k rows of it, and no cross.
    int32_t bar = 0;
    for (int32_t y = top + k; y < top + side - k; ++y)
      for (int32_t x = w - 2 * s + k; x < w - 2 * s + side - k; ++x) bar += white(x, y);
    EXPECT_EQ(bar, k * run) << dpi;
    Stop();
  }
}
