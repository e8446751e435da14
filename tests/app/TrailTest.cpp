#include <vector>

#include "app/AppFixture.h"

namespace {
// A font whose advances are all equal makes columns exact.
void UseMonoFont(TCorvennaForm& F) {
  F.Font = TFont("Liberation Mono", -13);
  F.UpdateLayoutSize();
  F.Relayout();
}

}  // namespace

TEST_F(TAppTest, SetPositionBeyondTheEndShowsTheTextFromItsStart) {
  TCorvennaForm& f = Start();
  f.SetReadingText("one two three", 1);
  f.SetPosition(1000);
  EXPECT_EQ(f.ReadingPos(), 1);
  EXPECT_TRUE(LineShowsInk(f));
}

TEST_F(TAppTest, ScrollStepRevealsColumnsAndDropsScrolledOutCells) {
  TCorvennaForm& f = Start();
  UseMonoFont(f);
  f.SetReadingText(Words(200), 1);
  const int32_t cw = TextWidth("w");
  ASSERT_GT(cw, 3);
  // The first character of the next layout line, "w", as drawn alone.
  TBitmap glyph;
  glyph.SetSize(cw, f.UnderlineTop());
  glyph.Canvas().Font = f.DrawingFont();
  glyph.Canvas().TextOut(0, 0, "w");

  // The head waits at column 0, before the first cell of the next line.
  int32_t hx = -1;
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, 0);

  // One column: the head moves on by it, and the first cell has scrolled by
  // one column without leaving. Scrolling, the window shows the line
  // without the paused marks.
  f.SetPaused(false);
  f.ScrollStep(1);
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, 1);
  EXPECT_EQ(f.ReadingPos(), 1);
  const TShownPixels shown = ShownLine();
  for (int32_t y = 0; y < glyph.Height(); ++y)
    ASSERT_EQ(shown.Pixel(0, y), glyph.Canvas().Pixel(0, y)) << y;

  // One character's width of columns drops the first cell: the reading
  // position moves on by one character.
  for (int32_t i = 1; i < cw; ++i) f.ScrollStep(1);
  EXPECT_EQ(f.ReadingPos(), 2);
  // The head has revealed its whole cell.
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, cw);

  // The next step lays out the next cell and reveals its first columns.
  f.ScrollStep(3);
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, cw + 3);
  EXPECT_EQ(f.ReadingPos(), 2);
  EXPECT_FALSE(f.Paused());
}

TEST_F(TAppTest, ScrollingStopsByItselfAtTheEndOfTheText) {
  TCorvennaForm& f = Start();
  f.SetReadingText("end", 1);
  f.SetPaused(false);
  EXPECT_TRUE(f.Clock()->Enabled());
  f.ScrollStep(3);
  EXPECT_TRUE(f.Paused());
  EXPECT_FALSE(f.Clock()->Enabled());
  // On again: the next tick stops it at once.
  f.SetPaused(false);
  f.ScrollStep(3);
  EXPECT_TRUE(f.Paused());

  // An empty text as well.
  f.SetReadingText("", 1);
  f.SetPaused(false);
  f.ScrollStep(3);
  EXPECT_TRUE(f.Paused());
}

// The timer's thread only posts; the step runs when the queue is drained.
TEST_F(TAppTest, ATickIsPostedAndStepsOnTheWindowThread) {
  TCorvennaForm& f = Start();
  UseMonoFont(f);
  f.SetReadingText(Words(200), 1);
  int32_t before = -1, hx = -1;
  ASSERT_TRUE(f.GetHeadX(before));
  f.ClockTick(f.Clock());
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, before);
  EXPECT_EQ(ProcessPostedMessages(), 1);
  ASSERT_TRUE(f.GetHeadX(hx));
  EXPECT_EQ(hx, before + 3);
}

// The status strip is repainted only when the percentage changes.
TEST_F(TAppTest, ScrollStepInvalidatesTheStatusOnlyWhenThePercentageChanges) {
  TCorvennaForm& f = Start();
  UseMonoFont(f);
  f.SetReadingText(Words(40), 1);  // 200 characters: 2 characters per percent
  const int32_t cw = TextWidth("w");
  int changes = 0;
  for (int32_t step = 0; step < 4 * cw; ++step) {
    const int32_t before = f.ReadPercent();
    f.TakeDirtyRect();
    f.ScrollStep(1);
    const bool statusDirty = f.DirtyRect().Top < f.StatusHeight();
    EXPECT_EQ(statusDirty, f.ReadPercent() != before) << step;
    changes += statusDirty;
  }
  EXPECT_EQ(changes, 2);
}

// Paragraph breaks start new layout lines in the middle of a lap: each time
// the head jumps back to the start column the old text right of the last
// line's end goes, the head never leaves the line, and reading stops by
// itself at the end, also after the window was resized on the way.
TEST_F(TAppTest, ParagraphsScrollToTheEndWithTheHeadOnTheLine) {
  TCorvennaForm& f = Start();
  std::string text;
  for (int p = 0; p < 30; ++p) text += Words(p % 7 + 1) + "\r\n\r\n";
  f.SetReadingText(text, 1);
  f.SetPaused(false);
  int32_t jumps = 0;
  int32_t steps = 0;
  int32_t lastX = 0;
  ASSERT_TRUE(f.GetHeadX(lastX));
  for (; !f.Paused() && steps < 100000; ++steps) {
    f.ScrollStep(1);
    ASSERT_GE(f.HeadRemain(), 0) << steps;
    int32_t hx = 0;
    if (!f.GetHeadX(hx)) continue;
    ASSERT_GE(hx, 0) << steps;
    ASSERT_LE(hx, f.LineWidth()) << steps;
    // A step of one column that brings the head back is a new line's first
    // column: the previous line ended where the head stood.
    if (hx < lastX && !f.Paused()) {
      ++jumps;
      const TShownPixels line = ShownLine();
      for (int32_t x = lastX; x < line.Width; ++x)
        for (int32_t y = 0; y < f.UnderlineTop(); ++y)
          ASSERT_EQ(line.Pixel(x, y), f.BackColor()) << x << "," << y;
    }
    lastX = hx;
    if (steps == 1500) {
      f.SetWidth(300);
      ASSERT_FALSE(f.Paused());
      ASSERT_TRUE(f.GetHeadX(lastX));
    }
  }
  EXPECT_TRUE(f.Paused());
  EXPECT_GT(jumps, 10);
  const int32_t n = f.Text()->Length();
  EXPECT_GT(f.ReadingPos(), n - 100);
  EXPECT_LE(f.ReadingPos(), n);
}

// Combining marks have no advance in faces such as DejaVu Sans: their cells
// are zero columns wide. Scrolling must still pass them, to the text's end.
TEST_F(TAppTest, ZeroWidthMarksNeverStopTheScroll) {
  struct TCase {
    TFontCharset Charset;
    uint32_t CodePage;
    std::string Mark;  // one of the text's marks
    std::string Utf8;
  };
  const TCase cases[] = {
      {HEBREW_CHARSET, 1255, "\u05B0", "בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ. "},
      {ARABIC_CHARSET, 1256, "\u0650", "بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ. "},
      // Tones as combining marks, the way the code page writes them.
      {VIETNAMESE_CHARSET, 1258, "\u0301",
       "To\u0302i ye\u0302u tie\u0302\u0301ng nu\u031Bo\u031B\u0301c to\u0302i tu\u031B\u0300 "
       "khi mo\u031B\u0301i ra \u0111o\u031B\u0300i. "},
  };
  TCorvennaForm& f = Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CodePage);
    f.Font = TFont("DejaVu Sans", -16);
    f.Font.SetCharset(c.Charset);
    f.UpdateLayoutSize();
    f.Relayout();
    std::string text;
    for (int i = 0; i < 20; ++i) text += Utf8ToCodePage(c.Utf8, c.CodePage);
    f.SetReadingText(text, 1);

    // The fixture has what it is about: marks of no width in the text.
    const std::string mark = Utf8ToCodePage(c.Mark, c.CodePage);
    ASSERT_EQ(mark.size(), 1u);
    ASSERT_NE(f.Text()->Line().find(mark), std::string::npos);
    ASSERT_EQ(TextWidth(mark), 0);

    f.SetPaused(false);
    int32_t steps = 0;
    for (; !f.Paused() && steps < 200000; ++steps) {
      f.ScrollStep(1);
      ASSERT_GE(f.HeadRemain(), 0) << steps;
      int32_t hx = 0;
      if (f.GetHeadX(hx)) {
        ASSERT_LE(hx, f.LineWidth()) << steps;
      }
    }
    EXPECT_TRUE(f.Paused());
    EXPECT_TRUE(f.TextEnded());  // all of it laid out
    const int32_t n = f.Text()->Length();
    EXPECT_GT(f.ReadingPos(), n - 100);
  }
}
