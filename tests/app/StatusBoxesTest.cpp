#include "app/AppFixture.h"

// The minimize and close boxes, pixel for pixel, against the strokes as
// designed for a strip S pixels high at client width W (end points excluded).
TEST_F(TAppTest, StatusBoxesArePaintedAsDesigned) {
  TCorvennaForm& f = Start();
  Paint();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  ASSERT_GT(s, 10);

  TBitmap expected;
  expected.SetSize(w, s);
  TCanvas& c = expected.Canvas();
  c.Brush.Color = clBlack;
  c.FillRect(Rect(0, 0, w, s));
  c.Pen.Color = clWhite;
  c.Brush.Style = bsClear;
  c.Rectangle(w - s, 2, w - s + (s - 3), 2 + (s - 3));
  c.MoveTo(w - s + 2, 4);
  c.LineTo(w - 5, s - 3);
  c.MoveTo(w - 6, s - 10);
  c.LineTo(w - 13, s - 3);
  c.Rectangle(w - 2 * s, 2, w - 2 * s + (s - 3), 2 + (s - 3));
  c.MoveTo(w - 2 * s + 2, s - 4);
  c.LineTo(w - s - 5, s - 4);

  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = w - 2 * s; x < w; ++x)
      EXPECT_EQ(ScreenPixel(x, y) == clWhite, c.Pixel(x, y) == clWhite) << x << "," << y;
}
