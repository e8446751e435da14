#include <gtest/gtest.h>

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
// does not report; the reading position moves once the first cell has
// scrolled out, and the end of the text ends the steps.
TEST_F(TLineViewTest, StepsChangeOnlyWhatTheyReportAndEndWithTheText) {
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
