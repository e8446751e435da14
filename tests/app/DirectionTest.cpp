#include <string>
#include <vector>

#include "AppFixture.h"
#include "platform/encoding/CharInfo.h"
#include "platform/settings/IniFile.h"

namespace {

// The columns of the line's text rows that a few scrolling steps change,
// counted in each half of the line: the head starts a lap at the left edge,
// or at the right one in a right-to-left ring.
struct TSides {
  int32_t Left = 0;
  int32_t Right = 0;
};

TSides Revealed(TCorvennaForm& F) {
  TBitmap& line = *F.LineBitmap();
  const int32_t w = line.Width();
  std::vector<TColor> before;
  for (int32_t y = 0; y < F.UnderlineTop(); ++y)
    for (int32_t x = 0; x < w; ++x) before.push_back(line.Canvas().Pixel(x, y));
  for (int i = 0; i < 10; ++i) F.ScrollStep(3);
  TSides sides;
  for (int32_t x = 0; x < w; ++x) {
    bool changed = false;
    for (int32_t y = 0; y < F.UnderlineTop(); ++y)
      changed = changed || line.Canvas().Pixel(x, y) != before[size_t(y * w + x)];
    if (changed) ++(x < w / 2 ? sides.Left : sides.Right);
  }
  return sides;
}

const char* const Hebrew =
    "\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA \xD7\x91\xD7\xA8\xD7\x90 "
    "\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D \xD7\x90\xD7\xAA \xD7\x94\xD7\xA9\xD7\x9E\xD7\x99"
    "\xD7\x9D \xD7\x95\xD7\x90\xD7\xAA \xD7\x94\xD7\x90\xD7\xA8\xD7\xA5 ";

}  // namespace

// A book's direction is found when it opens; the "Direction" menu overrides
// it for that file alone, at the same place, and the choice outlives the
// program; "Auto" takes it back out of the settings.
TEST_F(TAppTest, TheDirectionIsFoundAndAChoiceIsKeptPerFile) {
  std::string hebrew;
  for (int i = 0; i < 20; ++i) hebrew += Hebrew;
  WriteFile("he.txt", hebrew);
  WriteFile("en.txt", Words(200));
  const std::string he = Dir + "/he.txt", en = Dir + "/en.txt";
  const std::string key = TCorvennaForm::MakePositionKey(he);
  {
    TCorvennaForm& f = Start();
    f.OpenTextFile(he, 1);
    EXPECT_EQ(f.TextDirection(), tdRightToLeft);
    EXPECT_TRUE(f.DirectionAuto1->Checked());
    TSides sides = Revealed(f);
    EXPECT_GT(sides.Right, 0);
    EXPECT_EQ(sides.Left, 0);
    f.SetPosition(40);
    f.DirectionLeftToRight1->Click();
    EXPECT_TRUE(f.DirectionLeftToRight1->Checked());
    EXPECT_EQ(f.TextDirection(), tdLeftToRight);
    EXPECT_EQ(f.ReadingPos(), 40);
    sides = Revealed(f);
    EXPECT_GT(sides.Left, 0);
    EXPECT_EQ(sides.Right, 0);
    EXPECT_EQ(TIniFile(IniPath()).ReadString("Directions", key, ""), "ltr");

    f.OpenTextFile(en, 1);  // another file: its own direction
    EXPECT_TRUE(f.DirectionAuto1->Checked());
    EXPECT_EQ(f.TextDirection(), tdLeftToRight);
    f.DirectionRightToLeft1->Click();
    EXPECT_EQ(f.TextDirection(), tdRightToLeft);
    Stop();
  }
  TCorvennaForm& f = Start();
  f.OpenTextFile(he, 1);
  EXPECT_TRUE(f.DirectionLeftToRight1->Checked());
  EXPECT_EQ(f.TextDirection(), tdLeftToRight);
  f.DirectionAuto1->Click();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("Directions", key, "none"), "none");
  EXPECT_EQ(f.TextDirection(), tdRightToLeft);
  f.OpenTextFile(en, 1);
  EXPECT_TRUE(f.DirectionRightToLeft1->Checked());
  // Pasted text has no file: Auto.
  Host->ClipboardUtf8 = Hebrew;
  f.Pastetext1Click(nullptr);
  EXPECT_TRUE(f.DirectionAuto1->Checked());
  EXPECT_EQ(f.TextDirection(), tdRightToLeft);
}

// While paused, the head's marks stand at the head of a right-to-left ring:
// the black bar over the text rows with two white columns on each side, at
// the picture's column mirrored from the head's.
TEST_F(TAppTest, PausedMarksFollowAMirroredHead) {
  TCorvennaForm& f = Start();
  std::string hebrew;
  for (int i = 0; i < 10; ++i) hebrew += Hebrew;
  f.SetReadingText(hebrew, 1, 65001, true);
  ASSERT_EQ(f.TextDirection(), tdRightToLeft);
  for (int i = 0; i < 10; ++i) f.ScrollStep(3);
  f.SetPaused(true);
  Paint();
  const TPoint o = f.LineOrigin();
  int32_t hx = 0;
  ASSERT_TRUE(f.GetHeadX(hx));
  const int32_t l = f.LineWidth();
  const int32_t px = l - 1 - hx;
  TCanvas& line = f.LineBitmap()->Canvas();
  for (int32_t y = 0; y < f.UnderlineTop(); ++y) {
    for (int32_t x = 0; x < l; ++x) {
      TColor expected = line.Pixel(x, y);
      if (x == px) expected = clBlack;
      if (x == px - 2 || x == px - 1 || x == px + 1 || x == px + 2) expected = clWhite;
      ASSERT_EQ(ScreenPixel(o.X + x, o.Y + y), expected) << x << "," << y;
    }
  }
  for (int32_t x = 0; x < l; ++x)
    ASSERT_EQ(ScreenPixel(o.X + x, o.Y + f.UnderlineTop()), clBlack) << x;
}

// Narrow texts in the Hebrew and Arabic code pages are read from the right;
// those of every other code page, and Hebrew ones that are mostly English,
// stay as they were.
TEST_F(TAppTest, NarrowHebrewAndArabicTextsRunFromTheRight) {
  struct TRow {
    uint8_t First;    // the code page's first letter of the script
    int32_t Letters;  // how many follow it
    uint32_t CodePage;
    std::string Name;  // a word of the other script among them
    TTextDirection Direction;
  };
  const TRow rows[] = {
      {0xE0, 27, 1255, "", tdRightToLeft},             // Hebrew
      {0xC8, 15, 1256, "", tdRightToLeft},             // Arabic
      {'a', 26, 1255, "\xE0\xE1\xE2", tdLeftToRight},  // English with a Hebrew name
      {0xE0, 32, 1251, "", tdLeftToRight},             // Russian
  };
  TCorvennaForm& f = Start();
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.CodePage);
    // Words of lengths that never repeat in step with the line, so that a
    // new lap never draws what the last one showed, even where the test's
    // fonts show the letters as boxes.
    std::string text;
    for (int i = 0; i < 100; ++i) {
      for (int k = 0; k < 2 + (i * i + 3 * i) % 5; ++k)
        text += char(r.First + (i * 7 + k * 11) % r.Letters);
      text += ' ';
      if (i == 2) text += r.Name + ' ';
    }
    f.SetReadingText(text, 1, r.CodePage);
    EXPECT_EQ(f.TextDirection(), r.Direction);
    const TSides sides = Revealed(f);
    if (r.Direction == tdRightToLeft) {
      EXPECT_GT(sides.Right, 0);
      EXPECT_EQ(sides.Left, 0);
    } else {
      EXPECT_GT(sides.Left, 0);
      EXPECT_EQ(sides.Right, 0);
    }
  }
}

// The strip shows a Hebrew file name as it is read from the right: its
// Latin extension stands at its left.
TEST_F(TAppTest, TheStripShowsARightToLeftNameInVisualOrder) {
  const std::string name = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt";  // shalom.txt
  WriteFile(name, Words(50));
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/" + name, 1);
  f.Invalidate();
  Paint();
  TBitmap& strip = *f.StatusBitmap();
  // The title as it must look: "txt." then the letters from the last.
  const std::u32string visual =
      DecodeUtf8("Pelvance " + GetProgramVersion() + " - txt.") + U"\u05DD\u05D5\u05DC\u05E9";
  TBitmap expected;
  expected.SetSize(strip.Width(), strip.Height());
  TCanvas& c = expected.Canvas();
  c.Brush.Color = f.StatusColor();
  c.Brush.Style = bsSolid;
  c.FillRect(Rect(0, 0, strip.Width(), strip.Height()));
  SetStatusFont(c, f.DrawingFont());
  c.Font.SetColor(f.StatusTextColor());
  c.TextOutW(2, 0, visual);
  const int32_t width = 2 + c.TextWidthW(visual);
  ASSERT_LT(width, strip.Width() / 2);
  for (int32_t y = 0; y < strip.Height(); ++y)
    for (int32_t x = 0; x < width; ++x)
      ASSERT_EQ(strip.Canvas().Pixel(x, y), c.Pixel(x, y)) << x << "," << y;
}
