#include <functional>
#include <string_view>

#include "app/AppFixture.h"
#include "drawing/Drawing.h"

namespace {
bool IsBlack(TColor C) {
  return C == clBlack;
}
// A real text: the end-to-end tests' English sample.
std::string EnglishText() {
  std::ifstream in(std::string(PELVANCE_SOURCE_DIR) + "/tests/e2e/data/english.txt",
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// The window's layout at the designed width: status strip, margin frame,
// line picture, all painted on every paint.
TEST_F(TAppTest, PaintedGeometryAtTheDesignedWidth) {
  TCorvennaForm& f = Start();
  Paint();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  const int32_t b = f.ClientHeight();
  const int32_t t = f.UnderlineThickness();
  ASSERT_GT(s, 8);
  EXPECT_EQ(f.LineWidth(), 403);
  EXPECT_EQ(PaintedLineWidth(), 403);
  EXPECT_EQ(t, 1);  // 11 points
  EXPECT_EQ(f.LineOrigin(), Point(3, s + 3));
  // The underline's last row is the line's last: the margin follows.
  EXPECT_EQ(f.LineOrigin().Y + f.UnderlineTop() + t, b - 3);

  // Status strip: background left of the text, the two boxes drawn in white.
  for (int32_t y = 0; y < s; ++y) EXPECT_EQ(ScreenPixel(0, y), clSilver) << y;
  EXPECT_EQ(ScreenPixel(w - s, 2), clWhite);              // close box corner
  EXPECT_EQ(ScreenPixel(w - 4, s - 2), clWhite);          // close box opposite corner
  EXPECT_EQ(ScreenPixel(w - 2 * s, 2), clWhite);          // minimize box corner
  EXPECT_EQ(ScreenPixel(w - 2 * s + 2, s - 4), clWhite);  // its bar
  EXPECT_EQ(ScreenPixel(w - s - 6, s - 4), clWhite);
  EXPECT_EQ(ScreenPixel(w - 1, 0), clSilver);  // right of the close box

  // Margin: a silver frame line, then two lines of the form's colour.
  for (int32_t x = 0; x < w; ++x) {
    EXPECT_EQ(ScreenPixel(x, s), clSilver) << x;
    EXPECT_EQ(ScreenPixel(x, b - 1), clSilver) << x;
  }
  for (int32_t y = s; y < b; ++y) {
    EXPECT_EQ(ScreenPixel(0, y), clSilver);
    EXPECT_EQ(ScreenPixel(w - 1, y), clSilver);
  }
  for (int32_t y = s + 1; y < b - 1; ++y) {
    EXPECT_EQ(ScreenPixel(1, y), clWhite);
    EXPECT_EQ(ScreenPixel(w - 2, y), clWhite);
  }
  EXPECT_EQ(ScreenPixel(2, s + 2), clWhite);
  EXPECT_EQ(ScreenPixel(w - 3, b - 3), clWhite);

  // Paused: a black rule along the top underline row, the line's width exactly.
  const int32_t y = s + 3 + f.UnderlineTop();
  EXPECT_EQ(ScreenPixel(2, y), clWhite);
  for (int32_t x = 3; x < 3 + 403; ++x) ASSERT_TRUE(IsBlack(ScreenPixel(x, y))) << x;
  EXPECT_EQ(ScreenPixel(3 + 403, y), clWhite);
}

TEST_F(TAppTest, UnderlineStripIsDarkestLeftOfTheMiddle) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(200), 1);
  TBitmap& strip = *f.UnderlineBitmap();
  ASSERT_EQ(strip.Width(), 403);
  ASSERT_EQ(strip.Height(), 1);
  for (int32_t x = 0; x < 403; ++x) {
    bool black = x >= 197 && x <= 200;
    EXPECT_EQ(IsBlack(strip.Canvas().Pixel(x, 0)), black) << x;
  }
  EXPECT_EQ(strip.Canvas().Pixel(133, 0), clWhite);
  EXPECT_EQ(strip.Canvas().Pixel(269, 0), clWhite);
  EXPECT_EQ(strip.Canvas().Pixel(402, 0), clWhite);

  // Right after SetPosition the head is at column 0 and the strip lies in
  // the line unshifted (shown once scrolling takes the paused rule away).
  int32_t hx = -1;
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, 0);
  f.SetPaused(false);
  TShownPixels line = ShownLine();
  for (int32_t x = 0; x < 403; ++x)
    ASSERT_EQ(line.Pixel(x, f.UnderlineTop()), strip.Canvas().Pixel(x, 0)) << x;

  // Without the option the line has no underline at all; the rule stays.
  f.SetPaused(true);
  TPreferences prefs;
  Host->OnShowModal = [](TForm& Dialog) {
    static_cast<TPrefForm&>(Dialog).UnderLineCheck.Checked = false;
    return mrOk;
  };
  f.Preferences1Click(nullptr);
  EXPECT_FALSE(f.Underline());
  f.SetPaused(false);
  line = ShownLine();
  for (int32_t x = 0; x < 403; ++x) ASSERT_EQ(line.Pixel(x, f.UnderlineTop()), f.BackColor());
  f.SetPaused(true);
  Paint();
  EXPECT_TRUE(IsBlack(ScreenPixel(200, f.LineOrigin().Y + f.UnderlineTop())));
}

TEST_F(TAppTest, LineIsCopiedToTheWindowAndTheHeadMarkedWhilePaused) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(200), 1);
  f.SetPaused(false);
  ASSERT_EQ(Ticks(10), 10);
  int32_t hx = 0;
  ASSERT_TRUE(f.GetHeadX(hx));
  ASSERT_EQ(hx, 30);
  // Scrolling: no marks, the line as it is, with the text revealed up to
  // the head.
  const TShownPixels moving = ShownLine();
  bool ink = false;
  for (int32_t y = 0; y < f.UnderlineTop(); ++y)
    for (int32_t x = 0; x < hx; ++x) ink = ink || moving.Pixel(x, y) != f.BackColor();
  EXPECT_TRUE(ink);
  // Paused: the same picture with the head marked, and the rule below it.
  f.SetPaused(true);
  const TShownPixels paused = ShownLine();
  for (int32_t y = 0; y < f.UnderlineTop(); ++y) {
    for (int32_t x = 0; x < 403; ++x) {
      TColor expected = moving.Pixel(x, y);
      if (x == hx) expected = clBlack;
      if (x == hx - 2 || x == hx - 1 || x == hx + 1 || x == hx + 2) expected = clWhite;
      ASSERT_EQ(paused.Pixel(x, y), expected) << x << "," << y;
    }
  }
  for (int32_t x = 0; x < 403; ++x) ASSERT_TRUE(IsBlack(paused.Pixel(x, f.UnderlineTop()))) << x;
}

TEST_F(TAppTest, StatusShowsPercentAndSpeedAndTakesTheFileNameLiterally) {
  TCorvennaForm& f = Start();
  WriteFile("100%.txt", Words(50));
  f.OpenTextFile(Dir + "/100%.txt", 1);
  EXPECT_EQ(f.Title(), "Pelvance " + GetProgramVersion() + " - 100%.txt");
  EXPECT_EQ(f.StatusText(), f.Title() + " 0% 300 ch/min " + f.TimeLeftText());
  EXPECT_NE(f.TimeLeftText().find(" min left"), std::string::npos);
  f.GoToPosition(f.Text()->Length());
  EXPECT_EQ(f.ReadPercent(), 100);
  f.GoToPosition(f.Text()->Length() - 1);
  EXPECT_EQ(f.ReadPercent(), 99);
}

TEST_F(TAppTest, ActivationOnlyChangesTheStatusColour) {
  TCorvennaForm& f = Start();
  Paint();
  Application().Activate();
  EXPECT_EQ(f.StatusColor(), clGray);
  Paint();
  EXPECT_EQ(ScreenPixel(0, 0), clGray);
  Application().Deactivate();
  EXPECT_EQ(f.StatusColor(), clSilver);
  Paint();
  EXPECT_EQ(ScreenPixel(0, 0), clSilver);
}

// Only the invalidated part is painted, and a step outside the status
// strip leaves the strip's pixels alone.
TEST_F(TAppTest, PaintingIsClippedToWhatChanged) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(200), 1);
  Paint();
  f.Canvas().SetPixel(0, 0, RGB(1, 2, 3));  // a mark the next paints must not touch
  f.SetPaused(false);
  f.TakeDirtyRect();
  f.ScrollStep(3);
  TRect dirty = f.DirtyRect();
  EXPECT_GE(dirty.Top, f.LineOrigin().Y);
  f.Paint();
  EXPECT_EQ(ScreenPixel(0, 0), RGB(1, 2, 3));
  f.SetPaused(true);
}

// A step invalidates the head's new columns and the part of the underline
// that moved, as separate rectangles: a window that repaints only them
// shows what a whole repaint shows, and they leave most of the line
// alone (the underline's flat ends stay out). Checked over a real text,
// through wraps of the head and the end of the text, with and without the
// underline, and at a width where the underline is 2 pixels thick.
TEST_F(TAppTest, StepsInvalidateWhatTheyChangeAndLittleElse) {
  const std::string text = EnglishText();
  ASSERT_GT(text.size(), 1000u);
  const char* const settings[] = {"", "[MAIN]\r\nUnderline=0\r\n",
                                  "[MAIN]\r\nFontSize=15\r\nWidth=300\r\n"};
  for (const char* ini : settings) {
    SCOPED_TRACE(ini);
    WriteFile("pelvance.ini", ini);
    TCorvennaForm& f = Start();
    f.SetReadingText(text.substr(0, 1000), 1);
    const TPoint o = f.LineOrigin();
    const int32_t w = f.LineWidth();
    const int32_t h = f.UnderlineTop() + f.UnderlineThickness();
    const TRect window = Rect(0, 0, f.ClientWidth(), f.ClientHeight());
    int32_t steps = 0;
    f.SetPaused(false);  // until the end of the text
    Paint();
    while (!f.Paused()) {
      int32_t headBefore = 0;
      f.GetHeadX(headBefore);
      ASSERT_TRUE(Tick());
      ++steps;
      const std::vector<TRect> rects = f.DirtyRects();
      const TShownPixels repainted = Shown(window);
      f.Invalidate();
      ASSERT_TRUE(Shown(window) == repainted) << "step " << steps;
      int32_t headAfter = 0;
      f.GetHeadX(headAfter);
      if (f.Paused() || headAfter < headBefore) continue;  // the whole window, or the cleared end
      int64_t area = 0;
      for (const TRect& r : rects)
        if (r.Top >= o.Y) area += int64_t(r.Width()) * r.Height();
      ASSERT_LE(area, 3 * h + w / 2 * f.UnderlineThickness()) << "step " << steps;
    }
    EXPECT_GT(steps, 1000);
    Stop();
  }
}

// A step draws the underline once, as its last column leaves it, where
// column after column each drew it anew. The line shown after a step of
// k columns must be the one k steps of one column leave, through the wraps
// of the head to the line's start (a new line cleared in the middle of a
// step) and the end of the text; with the underline 1 and 2 pixels thick,
// and without it.
TEST_F(TAppTest, AStepOfManyColumnsPaintsAsManyStepsOfOne) {
  const std::string text = EnglishText();
  ASSERT_GT(text.size(), 600u);
  const char* const settings[] = {"", "[MAIN]\r\nUnderline=0\r\n",
                                  "[MAIN]\r\nFontSize=15\r\nWidth=300\r\n"};
  // The line shown after every step, as a digest.
  auto run = [&](int32_t Columns, int32_t Steps) {
    std::vector<size_t> pictures;
    TCorvennaForm& f = Start();
    f.SetReadingText(text.substr(0, 600), 1);
    f.SetPaused(false);  // until the end of the text
    while (!f.Paused()) {
      for (int32_t i = 0; i < Steps && !f.Paused(); ++i) f.ScrollStep(Columns);
      const TShownPixels line = ShownLine();
      pictures.push_back(std::hash<std::string_view>()(std::string_view(
          reinterpret_cast<const char*>(line.Bits.data()), line.Bits.size() * sizeof(TColor))));
    }
    Stop();
    return pictures;
  };
  for (const char* ini : settings) {
    WriteFile("pelvance.ini", ini);
    for (int32_t k : {2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << ini << " " << k << " columns a step");
      const std::vector<size_t> many = run(k, 1);
      const std::vector<size_t> ones = run(1, k);
      ASSERT_GT(many.size(), 300u / size_t(k));
      ASSERT_EQ(many.size(), ones.size());
      for (size_t i = 0; i < many.size(); ++i) ASSERT_EQ(many[i], ones[i]) << "step " << i + 1;
    }
  }
}
