// Unicode text on the canvas: characters the chosen face lacks come from an
// installed face that has them, the face made for their script first; a word
// keeps to one face; the cell grows to hold the faces a text needs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontEngine.h"
#include "support/TestWidgetSet.h"

namespace {

constexpr int32_t Width = 240;
constexpr int32_t Rows = 80;
constexpr int32_t BaselineRow = 50;

struct TPicture {
  int32_t Advance = 0;
  std::vector<TColor> Pixels;
  int32_t Ink() const {
    int32_t n = 0;
    for (TColor c : Pixels)
      if (GetGValue(c) < 128) ++n;
    return n;
  }
  friend bool operator==(const TPicture&, const TPicture&) = default;
};

// Text drawn in Font on white with its baseline on one fixed row, so that
// pictures in faces of different ascent compare pixel for pixel.
TPicture Draw(const TFont& Font, const std::u32string& Text) {
  TBitmap b;
  b.SetSize(Width, Rows);
  TCanvas& c = b.Canvas();
  c.Font = Font;
  c.Brush.Style = bsClear;
  c.TextOutW(2, BaselineRow - ResolveFont(Font).Ascent(), Text);
  TPicture p;
  p.Advance = c.TextWidthW(Text);
  for (int32_t y = 0; y < Rows; ++y)
    for (int32_t x = 0; x < Width; ++x) p.Pixels.push_back(c.Pixel(x, y));
  return p;
}

int32_t HeightOf(const TFont& Font, const std::u32string& Text) {
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas().Font = Font;
  return b.Canvas().TextHeightW(Text);
}

// The chosen face lacks the characters: they are drawn exactly as the face
// made for their script draws them at the same size, pixel for pixel, never
// as the chosen face's empty boxes. A word the preferred face draws whole is
// drawn whole in it, its Latin letters included.
TEST(UnicodeGlyphs, MissingCharactersComeFromTheFaceMadeForTheirScript) {
  TTestWidgetSet host;
  const std::pair<std::u32string, const char*> cases[] = {
      {U"中文书", "Noto Sans CJK SC"},     {U"ひらがなカタカナ", "Noto Sans CJK JP"},
      {U"한국어", "Noto Sans CJK KR"},     {U"ქართული", "Noto Sans Georgian"},
      {U"Հայերեն", "Noto Sans Armenian"},  {U"አማርኛ", "Noto Sans Ethiopic"},
      {U"日本語です", "Noto Sans CJK SC"}, {U"CJK中文", "Noto Sans CJK SC"},
  };
  for (const auto& [text, face] : cases) {
    const TFont chosen("Liberation Serif", -16);
    const TPicture drawn = Draw(chosen, text);
    EXPECT_EQ(drawn, Draw(TFont(face, -16), text)) << face;
    EXPECT_GT(drawn.Ink(), 20) << face;
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().Font = chosen;
    EXPECT_EQ(probe.Canvas().MissingGlyphs(text), 0) << face;
  }
}

// Characters the chosen face has keep its glyphs, in a word of their own;
// emoji and symbols come in the text's colour from a face that has them; the
// invisible joiners and selectors draw nothing and take no room.
TEST(UnicodeGlyphs, OwnGlyphsStayAndInvisibleCharactersTakeNoRoom) {
  TTestWidgetSet host;
  const TFont chosen("Liberation Serif", -16);
  EXPECT_EQ(Draw(chosen, U"Ab \u00e9t\u00e9 \u0416"), Draw(chosen, U"Ab \u00e9t\u00e9 \u0416"));
  TBitmap narrow;
  narrow.SetSize(Width, Rows);
  narrow.Canvas().Font = chosen;
  narrow.Canvas().Brush.Style = bsClear;
  narrow.Canvas().TextOut(2, BaselineRow - ResolveFont(chosen).Ascent(), "Ab \xe9t\xe9");
  const TPicture wide = Draw(chosen, U"Ab \u00e9t\u00e9");
  for (int32_t y = 0; y < Rows; ++y)
    for (int32_t x = 0; x < Width; ++x)
      ASSERT_EQ(narrow.Canvas().Pixel(x, y), wide.Pixels[size_t(y * Width + x)]) << x << "," << y;

  EXPECT_EQ(Draw(chosen, U"a\u200db\ufe0fc\u200bd\ufeff"), Draw(chosen, U"abcd"));

  TFont red = chosen;
  red.SetColor(RGB(255, 0, 0));
  for (const std::u32string symbol : {U"\U0001F600", U"\u2260", U"\u2192"}) {
    const TPicture p = Draw(red, symbol);
    int32_t ink = 0;
    for (TColor c : p.Pixels) {
      EXPECT_EQ(GetGValue(c), GetBValue(c)) << "drawn in the text's colour only";
      if (GetGValue(c) < 128) ++ink;
    }
    EXPECT_GT(ink, 8) << uint32_t(symbol[0]);
  }
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas().Font = chosen;
  EXPECT_EQ(probe.Canvas().MissingGlyphs(U"a\U0001F600\u2260\u200d"), 0);
  EXPECT_EQ(probe.Canvas().MissingGlyphs(U"a\U0010FFFD\U000E0FFF"), 1) << "private use";
}

// The cell of a text is as high as its tallest face needs, and only then.
TEST(UnicodeGlyphs, TheCellCoversTheFacesTheTextNeeds) {
  TTestWidgetSet host;
  const TFont chosen("Liberation Serif", -16);
  const TFont cjk("Noto Sans CJK SC", -16);
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas().Font = chosen;
  const int32_t own = probe.Canvas().TextHeight("A");
  EXPECT_EQ(HeightOf(chosen, U"Abc \u00e9"), own);
  const TFontInstance& a = ResolveFont(chosen);
  const TFontInstance& b = ResolveFont(cjk);
  const int32_t expected = std::max(a.Ascent(), b.Ascent()) + std::max(a.Descent(), b.Descent());
  EXPECT_GT(expected, own);
  EXPECT_EQ(HeightOf(chosen, U"Abc \u4e2d"), expected);
}

// A font given the reach of the faces a text needs draws that text whole in
// a cell of its own height: every row of every glyph lands inside it, as
// drawn with room to spare. Its own characters draw as before, lower by
// what the reach adds above.
TEST(UnicodeGlyphs, ALineWithTheFacesReachHoldsEveryGlyphRow) {
  TTestWidgetSet host;
  TFont font("Liberation Serif", -16);
  const std::u32string text = U"\u4e2d\u6587\u9ad8\u5c71 \u300c\u3002\u300d Ag";
  const TLineMetrics needed = ResolveFont(font).MetricsFor(text);
  TFont reaching = font;
  reaching.SetLineReach(needed.Ascent, needed.Descent);
  const TFontInstance& line = ResolveFont(reaching);
  ASSERT_EQ(line.Height(), needed.Height());
  TBitmap cell;
  cell.SetSize(Width, line.Height());
  TCanvas& c = cell.Canvas();
  c.Font = reaching;
  c.Brush.Style = bsClear;
  c.TextOutW(2, 0, text);
  int32_t ink = 0;
  for (int32_t y = 0; y < cell.Height(); ++y)
    for (int32_t x = 0; x < Width; ++x) ink += GetGValue(c.Pixel(x, y)) < 128;
  // Drawn with room above and below, on the same baseline.
  const TPicture free = Draw(reaching, text);
  EXPECT_EQ(ink, free.Ink());
  EXPECT_GT(ink, 0);
  // The face's own glyphs are the same pictures on the same baseline.
  EXPECT_EQ(Draw(reaching, U"Ag"), Draw(font, U"Ag"));
}

}  // namespace
