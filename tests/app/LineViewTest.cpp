#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/LineView.h"
#include "platform/gfx/Canvas.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"

namespace {

// A line view on its own: a ring 120 columns wide in the designed font,
// the text allowed over half of it.
class TLineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Font = TFont("Times New Roman", 0);
    Font.SetSize(11);
    Font.SetColor(clBlack);
    View.OnInvalidate = [this](const TRect& R) { Invalidated.push_back(R); };
    TLineLook look;
    look.LineWidth = Width;
    look.TrailPercent = 50;
    look.Thickness = 1;
    View.SetLook(look);
    TBitmap probe;
    probe.Canvas().Font = Font;
    View.SetLineSize(Width, probe.Canvas().TextHeight("A") + 1);
    View.BuildUnderlineBitmap();
  }
  // The line picture's pixels, row after row.
  std::vector<TColor> Pixels() const {
    std::vector<TColor> p;
    TBitmap& b = *View.LineBitmap();
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) p.push_back(b.Canvas().Pixel(x, y));
    return p;
  }
  bool Inked(int32_t X) const {
    TBitmap& b = *View.LineBitmap();
    for (int32_t y = 0; y < View.UnderlineTop(); ++y)
      if (b.Canvas().Pixel(X, y) != clWhite) return true;
    return false;
  }

  static constexpr int32_t Width = 120;
  TFont Font;
  TOneLineText Text;
  TLineView View{Text};
  std::vector<TRect> Invalidated;
};

}  // namespace

// The text is drawn from the ring's left up to the trail's length and no
// further; the head stands where the drawing stopped, and the underline's
// dark part ends there.
TEST_F(TLineViewTest, DrawsTheTrailUpToItsLengthAndPutsTheHeadAtItsEnd) {
  Text.SetText(std::string(200, 'm'));
  View.Restart(1, Font);
  int32_t head = -1;
  ASSERT_TRUE(View.GetHeadX(head));
  EXPECT_GT(head, 0);
  EXPECT_LE(head, Width / 2 + 20);  // within a glyph of the trail's length
  EXPECT_TRUE(Inked(0));
  EXPECT_TRUE(Inked(head - 1));
  for (int32_t x = head + 1; x < Width; ++x) EXPECT_FALSE(Inked(x)) << x;
  EXPECT_EQ(View.CurrentPos(), 1);
}

// Each step reveals its columns at the head and changes nothing that it
// does not report, in a ring of either direction; the reading position
// moves once the first cell has scrolled out, and the end of the text ends
// the steps.
TEST_F(TLineViewTest, StepsChangeOnlyWhatTheyReportAndEndWithTheText) {
  for (TTextDirection direction : {tdLeftToRight, tdRightToLeft}) {
    SCOPED_TRACE(direction == tdRightToLeft ? "right to left" : "left to right");
    TLineLook look = View.Look();
    look.Direction = direction;
    View.SetLook(look);
    Text.SetText("mmmm mmmm mmmm mmmm mmmm mmmm mmmm");
    View.Restart(1, Font);
    bool more = true;
    int32_t steps = 0;
    while (more && steps < 1000) {
      const std::vector<TColor> before = Pixels();
      Invalidated.clear();
      more = View.Step(3);
      ++steps;
      const std::vector<TColor> after = Pixels();
      const int32_t w = View.LineBitmap()->Width();
      for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        const TPoint p = Point(int32_t(i % size_t(w)), int32_t(i / size_t(w)));
        bool reported = false;
        for (const TRect& r : Invalidated)
          reported = reported || (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom);
        ASSERT_TRUE(reported) << "step " << steps << " changed " << p.X << "," << p.Y;
      }
    }
    EXPECT_FALSE(more);
    EXPECT_GT(steps, 10);
    EXPECT_GT(View.CurrentPos(), 1);
    EXPECT_LE(View.CurrentPos(), View.TextLength());
  }
}

namespace {
// The same text in two rings of the same size, one of each direction.
class TMirroredRingTest : public TLineViewTest {
 protected:
  void SetUp() override {
    TLineViewTest::SetUp();
    Rtl.OnInvalidate = [](const TRect&) {};
    TLineLook look = View.Look();
    look.Direction = tdRightToLeft;
    Rtl.SetLook(look);
    Rtl.SetLineSize(Width, View.LineBitmap()->Height());
    Rtl.BuildUnderlineBitmap();
  }
  // The glyph's column G against the picture's column X of the
  // right-to-left ring, over the text rows.
  ::testing::AssertionResult ShowsGlyphColumn(const TTrailCell& Cell, int32_t G, int32_t X) const {
    TBitmap& line = *Rtl.LineBitmap();
    for (int32_t y = 0; y < std::min(Cell.Glyph->Height(), Rtl.UnderlineTop()); ++y)
      if (line.Canvas().Pixel(X, y) != Cell.Glyph->Canvas().Pixel(G, y))
        return ::testing::AssertionFailure()
               << "picture column " << X << " row " << y << " is not glyph column " << G
               << " of the cell at text position " << Cell.TextPos;
    return ::testing::AssertionSuccess();
  }
  // The underline rows of Ltr read from the right equal those of Rtl.
  void ExpectUnderlinesMirrored() const {
    TBitmap& a = *View.LineBitmap();
    TBitmap& b = *Rtl.LineBitmap();
    for (int32_t y = View.UnderlineTop(); y < a.Height(); ++y)
      for (int32_t x = 0; x < Width; ++x)
        ASSERT_EQ(a.Canvas().Pixel(x, y), b.Canvas().Pixel(Width - 1 - x, y)) << x << "," << y;
  }

  TOneLineText RtlText;
  TLineView Rtl{RtlText};
};
}  // namespace

// A right-to-left ring places each cell at the mirrored columns with its
// glyph as it is, fills from the right edge, and has its underline mirrored
// as a whole, so that it trails the head on its right.
TEST_F(TMirroredRingTest, CellsLandAtMirroredColumnsWithTheirGlyphsUnmirrored) {
  // Only neutral characters: no run of the other direction in either ring,
  // so both lay the text out alike.
  const std::string words = "@@@ &&& *** ### === %%% ~~~ +++ @&* #=% ~+@ &&* ##= %~+ @@& **#";
  Text.SetText(words);
  RtlText.SetText(words);
  View.Restart(1, Font);
  Rtl.Restart(1, Font);
  int32_t head = -1, rtlHead = -1;
  ASSERT_TRUE(View.GetHeadX(head));
  ASSERT_TRUE(Rtl.GetHeadX(rtlHead));
  EXPECT_EQ(rtlHead, head);
  EXPECT_EQ(Rtl.PictureColumn(head), Width - 1 - head);
  const TCharTrailBuffer& trail = Rtl.Trail();
  for (int32_t i = 0; i <= Rtl.HeadCell(); ++i) {
    const TTrailCell& cell = trail.Item(i);
    // The head cell is drawn up to the head: its columns from the glyph's
    // right, the side a right-to-left head meets first.
    const int32_t shown = i == Rtl.HeadCell() ? cell.Width - Rtl.HeadRemain() : cell.Width;
    for (int32_t c = 0; c < shown; ++c)
      ASSERT_TRUE(ShowsGlyphColumn(cell, cell.Width - 1 - c, Width - 1 - (cell.X + c)));
  }
  // Nothing ahead of the head, which is at the left of the text.
  TBitmap& line = *Rtl.LineBitmap();
  for (int32_t x = 0; x < Width - 1 - head; ++x)
    for (int32_t y = 0; y < Rtl.UnderlineTop(); ++y)
      ASSERT_EQ(line.Canvas().Pixel(x, y), clWhite) << x << "," << y;
  ExpectUnderlinesMirrored();
}

// Tick by tick the right-to-left head is the left-to-right one read from
// the right edge: each column it reveals is the head cell's glyph column
// seen from the right, it wraps at the left edge to the right one, and the
// underline follows it mirrored, over several laps.
TEST_F(TMirroredRingTest, TheHeadRevealsFromTheRightAndWrapsAtTheLeftEdge) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "@@@ &&* #=% ~~ ";
  Text.SetText(words);
  RtlText.SetText(words);
  View.Restart(1, Font);
  Rtl.Restart(1, Font);
  int32_t wraps = 0;
  int32_t lastPicture = -1;
  for (int32_t tick = 0; tick < 6 * Width; ++tick) {
    const bool more = View.Step(1);
    ASSERT_EQ(Rtl.Step(1), more);
    if (!more) break;
    int32_t hx = -1, rtlHx = -1;
    ASSERT_TRUE(View.GetHeadX(hx));
    ASSERT_TRUE(Rtl.GetHeadX(rtlHx));
    ASSERT_EQ(rtlHx, hx) << "tick " << tick;
    ASSERT_EQ(Rtl.CurrentPos(), View.CurrentPos());
    const TTrailCell& cell = Rtl.Trail().Item(Rtl.HeadCell());
    const int32_t c = cell.Width - Rtl.HeadRemain() - 1;  // the column just revealed
    const int32_t picture = Width - 1 - (cell.X + c);
    if (picture >= 0 && picture < Width) {
      ASSERT_TRUE(ShowsGlyphColumn(cell, cell.Width - 1 - c, picture)) << "tick " << tick;
    }
    if (lastPicture >= 0 && picture > lastPicture) {
      ++wraps;
      EXPECT_LT(lastPicture, Width / 2);
      EXPECT_GE(picture, Width - 10) << "a new lap starts at the right edge";
    }
    lastPicture = picture;
    ExpectUnderlinesMirrored();
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(wraps, 3);
}

// The walk goes once around the ring from the trail's first cell, and
// leaves the head where it stopped: after the last cell of a text that ends
// first, or at the first cell of the next layout line, which starts at
// column 0 over the old picture and is left out whole.
TEST_F(TLineViewTest, DrawTrailWalksOnceAroundTheRing) {
  // A font whose advances are all equal makes columns exact; the whole
  // ring is the trail's.
  const TFont mono("Liberation Mono", -13);
  TLineLook look = View.Look();
  look.TrailPercent = 100;
  View.SetLook(look);
  struct TVisit {
    int32_t Index, Clip;
  };
  std::vector<TVisit> visits;
  auto record = [&](int32_t Index, int32_t Clip) { visits.push_back({Index, Clip}); };
  TTrailDrawInfo info;

  // Nothing to lay out.
  View.Restart(1, mono);
  EXPECT_EQ(View.DrawTrail(info, record), 0);
  EXPECT_TRUE(visits.empty());

  // A text that ends before the line is full: every cell drawn whole.
  Text.SetText("ab cd");
  View.Restart(1, mono);
  visits.clear();
  EXPECT_EQ(View.DrawTrail(info, record), 2);
  ASSERT_EQ(visits.size(), 5u);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(visits[i].Index, i);
  for (const TVisit& v : visits) EXPECT_EQ(v.Clip, 0);
  EXPECT_EQ(info.LastCell, 4);
  EXPECT_EQ(info.Clip, 0);
  // The head sits after the last cell, fully revealed.
  EXPECT_EQ(View.HeadCell(), 4);
  EXPECT_EQ(View.HeadRemain(), 0);
  int32_t hx = 0;
  ASSERT_TRUE(View.GetHeadX(hx));
  const int32_t cw = View.Trail().Item(0).Width;
  EXPECT_EQ(hx, 5 * cw);

  // A long text: the first layout line, then the first cell of the next one.
  std::string words;
  for (int i = 0; i < 100; ++i) words += "mmm ";
  Text.SetText(words);
  View.Restart(1, mono);
  visits.clear();
  EXPECT_EQ(View.DrawTrail(info, record), 1);
  const TTrailCell& last = View.Trail().Item(info.LastCell);
  EXPECT_TRUE(last.LineStart);
  EXPECT_EQ(last.X, 0);
  EXPECT_EQ(info.Clip, last.Width);
  for (size_t i = 0; i + 1 < visits.size(); ++i) {
    EXPECT_EQ(visits[i].Clip, 0);
    EXPECT_FALSE(View.Trail().Item(visits[i].Index).LineStart);
  }
  EXPECT_EQ(visits.back().Clip, last.Width);
  EXPECT_EQ(View.HeadCell(), info.LastCell);
  EXPECT_EQ(View.HeadRemain(), last.Width);
  ASSERT_TRUE(View.GetHeadX(hx));
  EXPECT_EQ(hx, 0);
}
