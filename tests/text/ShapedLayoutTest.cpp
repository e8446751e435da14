// Words of complex scripts in the line: each cell is one of the shaper's
// clusters, and the cells of a word put side by side show the word exactly
// as it is drawn whole.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding/CharInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "support/Paths.h"
#include "text/CharTrail.h"
#include "text/Hyphenator.h"

namespace {

std::string Sample(const std::string& Name) {
  std::ifstream in(TestPaths::DataDir() + "/scripts/" + Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Gives the same break points to every word it is asked about.
class TFixedHyphenator : public TAbstractHyphenator {
 public:
  explicit TFixedHyphenator(std::vector<int32_t> Points) : FPoints(std::move(Points)) {}
  int32_t Hyphenate(const std::string& Word, TLongBuffer& Positions, int32_t, int32_t) override {
    Asked.push_back(Word);
    for (int32_t p : FPoints) Positions.Add(p);
    return int32_t(FPoints.size());
  }
  std::vector<std::string> Asked;

 private:
  std::vector<int32_t> FPoints;
};

class TShapedLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLine.SetSize(400, 30);
    Canvas().Font = TFont("Liberation Serif", -16);
  }
  TCanvas& Canvas() { return FLine.Canvas(); }

  // The run drawn whole, as one picture.
  std::unique_ptr<TBitmap> DrawWhole(const TShapedRun& Run, int32_t Height) {
    auto whole = std::make_unique<TBitmap>();
    whole->SetSize(Run.Width(), Height);
    whole->Canvas().Font = Canvas().Font;
    whole->Canvas().ShapedOut(0, 0, Run);
    return whole;
  }

  // Whether cell Glyph shows columns [Left, Left + Width) of Whole.
  static bool ShowsColumns(TBitmap& Glyph, TBitmap& Whole, int32_t Left) {
    if (Glyph.Height() != Whole.Height()) return false;
    for (int32_t y = 0; y < Glyph.Height(); ++y)
      for (int32_t x = 0; x < Glyph.Width(); ++x)
        if (Glyph.Canvas().Pixel(x, y) != Whole.Canvas().Pixel(Left + x, y)) return false;
    return true;
  }

  TBitmap FLine;
};

// On real texts in twelve scripts: every character stands in exactly one
// cell, in order; no cell begins with a mark; the cells of a shaped run tile
// its strip (from its right end for a right-to-left run); and the cells put
// side by side show the run as it is drawn whole, so no ink reaching out of
// a cluster (a reph, a vowel sign, a swash) is lost.
TEST_F(TShapedLayoutTest, RealTextsAreLaidOutInWholeClusters) {
  struct TCase {
    const char* File;
    bool RightToLeft;
  };
  const TCase cases[] = {
      {"ar.txt", true},  {"fa.txt", true},  {"ur.txt", true},  {"he.txt", true},
      {"hi.txt", false}, {"mr.txt", false}, {"bn.txt", false}, {"ta.txt", false},
      {"te.txt", false}, {"th.txt", false}, {"km.txt", false}, {"my.txt", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string utf8 = Sample(c.File);
    ASSERT_FALSE(utf8.empty());
    TOneLineText text;
    text.SetWideText(utf8, 1252);
    TCharTrailBuffer trail(0, text);
    trail.LayoutTo(text.Length() + 1, Canvas(), 300, nullptr);
    TWordLayout layout(text);
    int32_t pos = 1, shaped = 0, lineStarts = 0, lastRun = 0;
    for (int32_t i = 0; i < trail.Count(); ++i) {
      const TTrailCell& cell = trail.Item(i);
      ASSERT_EQ(cell.TextPos, pos) << "cell " << i;
      ASSERT_GT(cell.Length, 0) << "cell " << i;
      EXPECT_FALSE(IsCombiningMark(text.CodePointAt(pos)))
          << "cell " << i << " begins with U+" << std::hex << uint32_t(text.CodePointAt(pos));
      pos += cell.Length;
      if (cell.LineStart) ++lineStarts;
      if (cell.Strip.WordLength == 0 || cell.Strip.WordPos == lastRun) continue;
      lastRun = cell.Strip.WordPos;
      // The first cell of a run: check the run's cells together.
      ++shaped;
      const TShapedRun* run = layout.StripRun(Canvas(), cell.Strip.WordPos, cell.Strip.WordLength);
      ASSERT_NE(run, nullptr);
      std::unique_ptr<TBitmap> whole = DrawWhole(*run, cell.Glyph->Height());
      int32_t edge = c.RightToLeft ? run->Width() : 0;
      int32_t covered = 0;
      for (int32_t k = i; k < trail.Count() && trail.Item(k).Strip.WordPos == cell.Strip.WordPos;
           ++k) {
        const TTrailCell& part = trail.Item(k);
        if (c.RightToLeft) {
          EXPECT_EQ(part.Strip.Left + part.Width, edge) << "cell " << k;
          edge = part.Strip.Left;
        } else {
          EXPECT_EQ(part.Strip.Left, edge) << "cell " << k;
          edge = part.Strip.Left + part.Width;
        }
        EXPECT_TRUE(ShowsColumns(*part.Glyph, *whole, part.Strip.Left)) << "cell " << k;
        covered += part.Length;
      }
      EXPECT_EQ(edge, c.RightToLeft ? 0 : run->Width());
      EXPECT_EQ(covered, cell.Strip.WordLength);
    }
    EXPECT_EQ(pos, text.Length() + 1);
    EXPECT_GT(shaped, 5);
    EXPECT_GT(lineStarts, 1);
  }
}

// A hyphenated shaped word is shaped again as its two parts: the first part
// ends in the form a word's last letter takes, the rest begins as a word
// does, and each part's cells show that part drawn on its own.
TEST_F(TShapedLayoutTest, HyphenatedPartsAreShapedOnTheirOwn) {
  struct TCase {
    const char* Word;
    int32_t Point;  // the rest begins at this character of the word
  };
  const TCase cases[] = {
      {"\u0627\u0644\u0645\u0633\u062A\u0634\u0641\u064A\u0627\u062A",
       5},  // المستشفيات: الم-ستشفيات
      {"\u0633\u0644\u0627\u0645\u062A\u0643\u0645", 5},  // سلامتكم: سلام-تكم
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Word);
    // A character no code page holds keeps the text wide.
    const std::string utf8 = std::string("\u2260 ") + c.Word + " \u2260";
    TOneLineText text;
    text.SetWideText(utf8, 1256);
    TWordLayout layout(text);
    const int32_t wordLength = int32_t(DecodeUtf8(c.Word).size());
    const int32_t lead = Canvas().TextWidthW(U"\u2260 ");
    const TShapedRun* whole = layout.StripRun(Canvas(), 3, wordLength);
    ASSERT_NE(whole, nullptr);
    const TShapedRun* part = layout.StripRun(Canvas(), 3, c.Point - 1);
    ASSERT_NE(part, nullptr);
    const int32_t partWidth = part->Width();
    const int32_t hyphen = Canvas().TextWidth("-");
    // Room for the first part and its hyphen, not for the whole word.
    ASSERT_LT(lead + partWidth + hyphen, lead + whole->Width());

    TFixedHyphenator hyphens({c.Point});
    TCharTrailBuffer trail(0, text);
    trail.LayoutTo(text.Length() + 1, Canvas(), lead + partWidth + hyphen, &hyphens);
    ASSERT_FALSE(hyphens.Asked.empty());

    // "≠", " ", the first part's cells, the hyphen; then the rest on a new
    // layout line.
    int32_t i = 2, width = 0;
    for (; i < trail.Count() && trail.Item(i).Length > 0; ++i) {
      const TTrailCell& cell = trail.Item(i);
      EXPECT_EQ(cell.Strip.WordPos, 3);
      EXPECT_EQ(cell.Strip.WordLength, c.Point - 1);
      width += cell.Width;
    }
    ASSERT_LT(i, trail.Count());
    EXPECT_EQ(trail.Item(i).TextPos, 3 + c.Point - 1) << "the hyphen stands for the rest";
    EXPECT_EQ(width, partWidth);
    ASSERT_LT(i + 1, trail.Count());
    const TTrailCell& rest = trail.Item(i + 1);
    EXPECT_TRUE(rest.LineStart);
    EXPECT_EQ(rest.TextPos, 3 + c.Point - 1);
    EXPECT_EQ(rest.Strip.WordPos, rest.TextPos);
    EXPECT_EQ(rest.Strip.WordLength, wordLength - (c.Point - 1));

    // The first part's pictures are the part drawn alone, which differs
    // from the same letters cut out of the whole word.
    std::unique_ptr<TBitmap> alone = DrawWhole(*part, trail.Item(2).Glyph->Height());
    std::unique_ptr<TBitmap> inWord = DrawWhole(*whole, alone->Height());
    bool differs = false;
    for (int32_t k = 2; k < i; ++k) {
      const TTrailCell& cell = trail.Item(k);
      EXPECT_TRUE(ShowsColumns(*cell.Glyph, *alone, cell.Strip.Left)) << "cell " << k;
      const int32_t left = cell.Strip.Left + (whole->Width() - part->Width());
      differs = differs || left < 0 || !ShowsColumns(*cell.Glyph, *inWord, left);
    }
    EXPECT_TRUE(differs) << "the part looks as it does inside the word";
  }
}

// Only what needs shaping is shaped: Latin, Cyrillic, Greek, Chinese and
// symbols are measured a character at a time (their widths do not change),
// the ignorables beside a simple letter change nothing, and the punctuation
// around a shaped word stays a cell of its own.
TEST_F(TShapedLayoutTest, OnlyWhatNeedsShapingIsShaped) {
  struct TCase {
    const char* Text;
    std::vector<bool> Shaped;  // per cell
  };
  const TCase cases[] = {
      {"Война λόγος 人人 ≠ fi", std::vector<bool>(19, false)},
      {"a\u200Db\uFE0Fc \u2260", {false, false, false, false, false}},
      {"\u201C\u0928\u092E\u0938\u094D\u0924\u0947\u201D \u2260",  // “नमस्ते” ≠
       {false, true, true, true, true, false, false, false}},  // “ न म स् ते ” ' ' ≠
      {"\u00A9\uFE0F \u2260", {true, false, false}},           // ©️ asks for its emoji picture
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TOneLineText text;
    text.SetWideText(c.Text, 1252);
    TCharTrailBuffer trail(0, text);
    trail.LayoutTo(text.Length() + 1, Canvas(), 400, nullptr);
    ASSERT_EQ(trail.Count(), int32_t(c.Shaped.size()));
    for (int32_t i = 0; i < trail.Count(); ++i) {
      const TTrailCell& cell = trail.Item(i);
      EXPECT_EQ(cell.Strip.WordLength > 0, c.Shaped[size_t(i)]) << "cell " << i;
      if (cell.Strip.WordLength == 0) {
        EXPECT_EQ(cell.Width,
                  Canvas().TextWidthW(std::u32string(1, text.CodePointAt(cell.TextPos))))
            << "cell " << i;
      }
    }
  }
}

}  // namespace
