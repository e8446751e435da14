#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/Exceptions.h"
#include "support/TableHyphenator.h"
#include "text/CharTrail.h"
#include "text/Hyphenator.h"

namespace {

// A line picture whose font gives every character the same advance, so that
// columns are exact multiples of W.
class TMonoLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLine.SetSize(200, 20);
    Canvas().Font = TFont("Liberation Mono", -15);
    W = Canvas().TextWidth("a");
    ASSERT_GT(W, 0);
    for (const char* s : {" ", "-", "h", "W", "."}) ASSERT_EQ(Canvas().TextWidth(s), W) << s;
  }
  TCanvas& Canvas() { return FLine.Canvas(); }

  // The laid-out line as text, with '|' before every LineStart cell; checks
  // on the way that every cell sits where the running column says and
  // stands for the right text position.
  std::string Describe(TCharTrailBuffer& Trail) {
    std::string out;
    int32_t col = Trail.Count() > 0 ? Trail.Item(0).X / W : 0;
    for (int32_t i = 0; i < Trail.Count(); ++i) {
      const TTrailCell& c = Trail.Item(i);
      if (c.LineStart) {
        out += '|';
        col = 0;
      }
      EXPECT_EQ(c.X, col * W) << "cell " << i << " '" << c.Ch << "'";
      col += c.Width / W;
      const bool hyphen = c.Ch == '-' && Trail.Source().CharAt(c.TextPos) != '-';
      if (hyphen) {
        EXPECT_EQ(c.Width, W);
        if (i + 1 < Trail.Count())
          EXPECT_EQ(c.TextPos, Trail.Item(i + 1).TextPos) << "hyphen cell " << i;
        else
          EXPECT_EQ(c.TextPos, Trail.NextPos()) << "hyphen cell " << i;
      } else {
        EXPECT_EQ(Trail.Source().CharAt(c.TextPos), c.Ch) << "cell " << i;
      }
      out += c.Ch;
    }
    return out;
  }

  TBitmap FLine;
  int32_t W = 0;
};

TEST_F(TMonoLayoutTest, WordsWrapAndHyphenate) {
  const std::map<std::string, std::vector<int32_t>> points = {
      {"hyphenation", {3, 7}},        // hy-phen-ation
      {"phenation", {5}},             // phen-ation
      {"sillyness", {0, 1, 10, 40}},  // nothing usable: outside 2..length
      {"unordered", {6, 4, 6}},       // out of order: the second 6 is skipped
      {"splitting", {3}},             // sp-litting
      {"litting", {3}},               // li-tting
  };
  struct TRow {
    std::string Text;
    int32_t Columns;
    bool Hyphenate;
    std::string Expected;
    int32_t PrevLineEnd;  // in columns
  };
  const TRow rows[] = {
      {"aa bb", 40, false, "aa bb", 0},
      // "bbb" fits exactly, "bbb " does not: the space counts.
      {"aaa bbb ccc", 7, false, "aaa |bbb ccc", 4},
      // Rightmost point that fits; the rest does not fit and wraps.
      {"aa hyphenation b", 10, true, "aa hyphen-|ation b", 10},
      // A rest with no point that fits wraps whole...
      {"aa hyphenation b", 8, true, "aa hy-|phenation |b", 10},
      // ...and one whose point fits is split again.
      {"aa splitting b", 10, true, "aa sp-li-|tting b", 9},
      {"aa hyphenation b", 8, false, "aa |hyphenation |b", 12},
      {"aa sillyness b", 8, true, "aa |sillyness |b", 10},
      {"aa unordered", 8, true, "aa uno-|rdered", 7},
      {"well-known", 7, true, "well-|known", 5},
      // LineStart on cell 0 leaves PrevLineEnd alone.
      {"abcdefghij", 4, false, "|abcdefghij", 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text + " in " + std::to_string(r.Columns));
    TOneLineText text;
    text.SetText(r.Text);
    TCharTrailBuffer trail(0, text);
    TTableHyphenator hyphens(points);
    TTrailIter it;
    int32_t n = 0;
    for (bool ok = trail.First(Canvas(), r.Columns * W, r.Hyphenate ? &hyphens : nullptr, it); ok;
         ok = trail.Next(it))
      ++n;
    EXPECT_EQ(it.Index, n - 1);
    EXPECT_EQ(n, trail.Count());
    EXPECT_EQ(Describe(trail), r.Expected);
    EXPECT_EQ(trail.PrevLineEnd(), r.PrevLineEnd * W);
    EXPECT_EQ(trail.NextPos(), text.Length() + 1);
    int32_t total = 0;
    for (int32_t i = 0; i < trail.Count(); ++i) total += trail.Item(i).Width;
    EXPECT_EQ(it.Total, total);
  }
}

TEST_F(TMonoLayoutTest, LayoutIsLazyAndRestartable) {
  TOneLineText text;
  text.SetText("aa hyphenation bb cc");
  TCharTrailBuffer trail(0, text);
  TTableHyphenator hyphens({{"hyphenation", {3, 7}}});

  // Asking for cell 0 lays out the first word and no more.
  ASSERT_TRUE(trail.LayoutTo(0, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(trail.Count(), 3);
  EXPECT_EQ(trail.NextPos(), 4);
  EXPECT_EQ(trail.Item(0).Kind, ckTextStart);
  EXPECT_EQ(trail.Item(1).Kind, ckNormal);
  EXPECT_TRUE(hyphens.Asked.empty());

  ASSERT_TRUE(trail.LayoutTo(4, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(Describe(trail), "aa hyphen-");
  EXPECT_EQ(hyphens.Asked, std::vector<std::string>{"hyphenation"});
  EXPECT_EQ(trail.NextPos(), 10);

  // Dropping cells moves the reading position; a restart there shows the
  // character of the split word's first part again.
  for (int i = 0; i < 4; ++i) trail.DeleteFirst();
  EXPECT_EQ(trail.CurrentPos(), 5);
  EXPECT_FALSE(trail.LayoutTo(1000, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(Describe(trail), "yphen-|ation bb |cc");
  const int32_t prevLineEnd = trail.PrevLineEnd();
  EXPECT_GT(prevLineEnd, 0);
  trail.Restart(trail.CurrentPos());
  EXPECT_EQ(trail.Count(), 0);
  EXPECT_EQ(trail.CurrentPos(), 5);
  EXPECT_EQ(trail.PrevLineEnd(), prevLineEnd);
  ASSERT_TRUE(trail.LayoutTo(0, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(trail.Item(0).Ch, 'y');
  EXPECT_EQ(trail.Item(0).TextPos, 5);
  EXPECT_EQ(trail.Item(0).Kind, ckNormal);

  // Past the end: false, nothing changes.
  TTrailIter it;
  ASSERT_TRUE(trail.First(Canvas(), 10 * W, &hyphens, it));
  while (trail.Next(it)) {
  }
  const TTrailIter last = it;
  const int32_t count = trail.Count();
  EXPECT_FALSE(trail.Next(it));
  EXPECT_FALSE(trail.LayoutTo(count, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(it.Index, last.Index);
  EXPECT_EQ(it.Total, last.Total);
  EXPECT_EQ(trail.Count(), count);
  EXPECT_EQ(trail.TextLength(), 20);
}

TEST_F(TMonoLayoutTest, EmptyTextAndEmptyTrail) {
  TOneLineText text;
  TCharTrailBuffer trail(0, text);
  trail.DeleteFirst();
  EXPECT_EQ(trail.Count(), 0);
  EXPECT_FALSE(trail.LayoutTo(0, Canvas(), 100, nullptr));
  TTrailIter it;
  EXPECT_FALSE(trail.First(Canvas(), 100, nullptr, it));
  EXPECT_EQ(it.Index, -1);
  EXPECT_EQ(trail.CurrentPos(), 1);
  trail.Restart(7);
  EXPECT_EQ(trail.CurrentPos(), 7);
  EXPECT_EQ(trail.TextLength(), 0);

  THyphenResBuffer none;
  int32_t x = 0;
  try {
    trail.AddPieces(none, x, Canvas());
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Zero-count is not allowed");
  }
}

TEST_F(TMonoLayoutTest, WidthsAndWordMeasure) {
  TOneLineText text;
  text.SetText("\r\nab-c d\r\n\r\n");
  // Position 1 is the text start even when it is a CR: one space wide.
  const int32_t widths[] = {W, 4 * W, W, W, W, W, W, W, 4 * W, 4 * W, 4 * W, 4 * W};
  ASSERT_EQ(text.Length(), 12);
  TWordLayout layout(text);
  for (int32_t p = 1; p <= 12; ++p) EXPECT_EQ(layout.Cell(Canvas(), p).Width, widths[p - 1]) << p;

  struct TRow {
    int32_t Pos, StartX, MaxWidth;
    bool Fits;
    int32_t Length;
  };
  const TRow rows[] = {
      {3, 0, 3 * W, true, 3},       // "ab-": the hyphen ends the word and belongs to it
      {3, 0, 3 * W - 1, false, 3},  // overflow still counts the whole word
      {3, W, 3 * W, false, 3},
      {6, 0, 2 * W, true, 2},        // "d " with its space
      {6, 0, 2 * W - 1, false, 2},   // the space counts in the fit
      {2, 0, 4 * W, true, 1},        // a line break is a word of its own
      {8, 0, 5 * W, true, 2},        // "d" and the CR that ends it
      {10, 0, 4 * W - 1, false, 1},  // a further break alone         {13, 0, 100, false, 0},  //
                                     // outside the text
      {0, 0, 100, false, 0},
  };
  for (const TRow& r : rows) {
    bool fits = !r.Fits;
    int32_t length = -1;
    layout.MeasureWord(Canvas(), r.Pos, r.StartX, r.MaxWidth, fits, length);
    EXPECT_EQ(fits, r.Fits) << r.Pos << " " << r.StartX << " " << r.MaxWidth;
    EXPECT_EQ(length, r.Length) << r.Pos << " " << r.StartX << " " << r.MaxWidth;
  }
}

// A run with no space or hyphen is laid out a bounded piece at a time: a
// whole binary file never becomes one word of millions of cells.
TEST_F(TMonoLayoutTest, EndlessWordIsTakenInPieces) {
  TOneLineText text;
  text.SetText(std::string(3000, 'x') + " y");
  const int32_t max = TOneLineText::MaxWordLength;
  bool fits = true;
  int32_t length = 0;
  TWordLayout(text).MeasureWord(Canvas(), 1, 0, 10 * W, fits, length);
  EXPECT_EQ(length, max);
  EXPECT_FALSE(fits);

  TCharTrailBuffer trail(0, text);
  TTableHyphenator hyphens({});
  ASSERT_TRUE(trail.LayoutTo(0, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(trail.Count(), max);
  ASSERT_EQ(hyphens.Asked.size(), 1u);
  EXPECT_EQ(hyphens.Asked[0].size(), size_t(max));
  ASSERT_TRUE(trail.LayoutTo(max, Canvas(), 10 * W, &hyphens));
  EXPECT_TRUE(trail.Item(max).LineStart);
  EXPECT_EQ(trail.Item(max).TextPos, max + 1);
  EXPECT_FALSE(trail.LayoutTo(3002, Canvas(), 10 * W, &hyphens));
  EXPECT_EQ(trail.Count(), 3002);
}

// CR LF: the CR ends the word before it and shows a zigzag, the LF is a word
// of its own and shows blank; both are four spaces wide.
TEST_F(TMonoLayoutTest, LineBreakCells) {
  TOneLineText text;
  text.SetText("ab\r\ncd");
  TCharTrailBuffer trail(0, text);
  ASSERT_TRUE(trail.LayoutTo(2, Canvas(), 100 * W, nullptr));
  EXPECT_EQ(trail.Count(), 3) << "the CR belongs to the first word";
  ASSERT_TRUE(trail.LayoutTo(3, Canvas(), 100 * W, nullptr));
  EXPECT_EQ(trail.Count(), 4) << "the LF is a word of its own";

  const TTrailCell& cr = trail.Item(2);
  const TTrailCell& lf = trail.Item(3);
  EXPECT_EQ(cr.Kind, ckLineBreak);
  EXPECT_EQ(lf.Kind, ckMoreBreak);
  EXPECT_EQ(cr.Ch, ' ');
  EXPECT_EQ(lf.Ch, ' ');
  EXPECT_EQ(cr.Width, 4 * W);
  EXPECT_EQ(lf.Width, 4 * W);
  EXPECT_EQ(cr.X, 2 * W);
  EXPECT_EQ(lf.X, 6 * W);
  EXPECT_EQ(cr.TextPos, 3);
  EXPECT_EQ(lf.TextPos, 4);

  const int32_t height = Canvas().TextHeight(" ");
  ASSERT_EQ(cr.Glyph->Width(), 4 * W);
  ASSERT_EQ(cr.Glyph->Height(), height);
  const int32_t mid = (4 * W - 3) / 2;
  const int32_t offsets[] = {-1, 0, 1, 2, 1, 0};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < cr.Glyph->Width(); ++x) {
      const TColor want = x == mid + offsets[y % 6] ? clBlack : clWhite;
      EXPECT_EQ(cr.Glyph->Canvas().Pixel(x, y), want) << x << "," << y;
    }
  for (int32_t y = 0; y < lf.Glyph->Height(); ++y)
    for (int32_t x = 0; x < lf.Glyph->Width(); ++x)
      EXPECT_EQ(lf.Glyph->Canvas().Pixel(x, y), clWhite) << x << "," << y;
}

// Every slot owns exactly one bitmap: appending reuses the slot's, deleting
// frees it and gives the vacated slot a new one.
TEST_F(TMonoLayoutTest, GlyphsBelongToSlots) {
  TOneLineText text;
  text.SetText("one two three four five six");
  TCharTrailBuffer trail(0, text);
  // Spare slots are reached through the unchecked slot pointer.
  auto slot = [&](int32_t i) { return static_cast<TTrailCell*>(trail.ItemPtr(i)); };
  auto glyphs = [&] {
    std::set<TBitmap*> s;
    for (int32_t i = 0; i < trail.Capacity(); ++i) {
      EXPECT_NE(slot(i)->Glyph, nullptr) << i;
      s.insert(slot(i)->Glyph);
    }
    EXPECT_EQ(s.size(), size_t(trail.Capacity()));
    return s;
  };
  ASSERT_TRUE(trail.LayoutTo(12, Canvas(), 100 * W, nullptr));
  glyphs();
  TBitmap* secondGlyph = trail.Item(1).Glyph;
  TBitmap* lastGlyph = trail.Item(trail.High()).Glyph;
  EXPECT_EQ(secondGlyph->Width(), W);
  EXPECT_EQ(secondGlyph->Height(), Canvas().TextHeight("n"));
  bool inked = false;
  for (int32_t y = 0; y < secondGlyph->Height(); ++y)
    for (int32_t x = 0; x < secondGlyph->Width(); ++x)
      inked = inked || secondGlyph->Canvas().Pixel(x, y) != clWhite;
  EXPECT_TRUE(inked) << "the 'n' was drawn";

  // The cells move down with their glyphs; the vacated slot gets a blank one.
  const int32_t vacated = trail.High();
  trail.DeleteFirst();
  EXPECT_EQ(trail.Item(0).Glyph, secondGlyph);
  EXPECT_EQ(trail.Item(vacated - 1).Glyph, lastGlyph);
  EXPECT_TRUE(slot(vacated)->Glyph->Empty());
  glyphs();

  // A new font redraws the glyphs in place.
  Canvas().Font = TFont("Liberation Mono", -30);
  trail.RenderAll(Canvas());
  EXPECT_EQ(trail.Item(0).Glyph, secondGlyph);
  EXPECT_EQ(secondGlyph->Height(), Canvas().TextHeight("n"));
  EXPECT_EQ(secondGlyph->Width(), W) << "widths stay until the next restart";

  trail.Restart(1);
  glyphs();
}

// The same expectations on a proportional font, in its own widths.
TEST(RealFontLayoutTest, ColumnsFollowTheAdvances) {
  TBitmap line;
  line.SetSize(403, 20);
  TCanvas& canvas = line.Canvas();
  canvas.Font = TFont("Times New Roman", -15);
  const int32_t a = canvas.TextWidth("a"), sp = canvas.TextWidth(" "), b = canvas.TextWidth("b");
  ASSERT_GT(a, 0);

  TOneLineText text;
  text.SetText("aa bb");
  TCharTrailBuffer trail(0, text);
  ASSERT_TRUE(trail.LayoutTo(4, canvas, 403, nullptr));
  const int32_t xs[] = {0, a, 2 * a, 2 * a + sp, 2 * a + sp + b};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(trail.Item(i).X, xs[i]) << i;
    EXPECT_FALSE(trail.Item(i).LineStart) << i;
  }

  // The line holds "aa bb" exactly, so "aa bb c" wraps the "bb ".
  text.SetText("aa bb c");
  trail.Restart(1);
  const int32_t width = canvas.TextWidth("aa bb");
  ASSERT_TRUE(trail.LayoutTo(6, canvas, width, nullptr));
  EXPECT_TRUE(trail.Item(3).LineStart);
  EXPECT_EQ(trail.Item(3).X, 0);
  EXPECT_EQ(trail.PrevLineEnd(), 2 * a + sp);
  EXPECT_EQ(trail.Item(6).X, 2 * b + sp);
}

}  // namespace

// Runs of the other direction inside a ring stand in visual order along the
// ring's direction (the cells below are listed in the order the head meets
// them), as blocks cut at the layout line's end; the reading position is
// always the smallest text position still in the trail, so it never goes
// back as the cells leave. Hebrew in windows-1255: alef is 0xE0, bet 0xE1...
TEST_F(TMonoLayoutTest, RunsOfTheOtherDirectionStandInVisualOrder) {
  Canvas().Font.SetCodePage(1255);
  ASSERT_EQ(Canvas().TextWidth("\xE0"), W);
  struct TRow {
    TTextDirection Ring;
    std::string Text;
    int32_t Columns;
    std::string Expected;
  };
  const TRow rows[] = {
      // A Hebrew word, then two, in English: read from their right.
      {tdLeftToRight, "abc \xE0\xE1\xE2 def", 40, "abc \xE2\xE1\xE0 def"},
      {tdLeftToRight, "ab \xE0\xE1 \xE2\xE3 cd", 40, "ab \xE3\xE2 \xE1\xE0 cd"},
      // A number inside a Hebrew phrase in English keeps its own order.
      {tdLeftToRight, "ab \xE0 12 \xE1 cd", 40, "ab \xE1 12 \xE0 cd"},
      // English text without Hebrew is as it was.
      {tdLeftToRight, "plain words", 40, "plain words"},
      // A Latin name and a number in a Hebrew ring: the head meets their
      // last character first, so that they read from the left.
      {tdRightToLeft, "\xE0\xE1 abc de \xE2", 40, "\xE0\xE1 ed cba \xE2"},
      {tdRightToLeft, "\xE0 12 \xE1", 40, "\xE0 21 \xE1"},
      // A Hebrew text is as it was.
      {tdRightToLeft, "\xE0\xE1 \xE2", 40, "\xE0\xE1 \xE2"},
      // A name longer than the room left: a block on each layout line.
      {tdRightToLeft, "\xE0 abc def", 6, "\xE0 cba |fed"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text + (r.Ring == tdRightToLeft ? " right to left" : " left to right"));
    TOneLineText text;
    text.SetText(r.Text);
    TCharTrailBuffer trail(0, text);
    trail.SetDirection(r.Ring, 1255);
    EXPECT_FALSE(trail.LayoutTo(1000, Canvas(), r.Columns * W, nullptr));
    EXPECT_EQ(Describe(trail), r.Expected);
    std::set<int32_t> positions;
    for (int32_t i = 0; i < trail.Count(); ++i) positions.insert(trail.Item(i).TextPos);
    EXPECT_EQ(int32_t(positions.size()), text.Length()) << "every character once";
    int32_t last = 0;
    while (trail.Count() > 0) {
      const int32_t pos = trail.CurrentPos();
      EXPECT_EQ(pos, *positions.begin());
      EXPECT_GE(pos, last);
      last = pos;
      positions.erase(trail.Item(0).TextPos);
      trail.DeleteFirst();
    }
  }
  // Another text in the same line: what was found in the last one is gone.
  TOneLineText text;
  text.SetText("abc \xE0\xE1 def");
  TCharTrailBuffer trail(0, text);
  trail.SetDirection(tdLeftToRight, 1255);
  trail.LayoutTo(1000, Canvas(), 40 * W, nullptr);
  EXPECT_EQ(Describe(trail), "abc \xE1\xE0 def");
  text.SetText("abc de \xE0\xE1\xE2");
  trail.Restart(1);
  trail.LayoutTo(1000, Canvas(), 40 * W, nullptr);
  EXPECT_EQ(Describe(trail), "abc de \xE2\xE1\xE0");
}
