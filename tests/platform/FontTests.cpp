#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontEngine.h"
#include "platform/encoding/Nls.h"

namespace {

constexpr TColor Red = RGB(255, 0, 0);

TEST(Font, MulDivRoundsHalvesAwayFromZero) {
  struct TCase {
    int32_t Number, Numerator, Denominator, Result;
  };
  const TCase Cases[] = {
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, -2, -3},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {-11, 72, 96, -8},
      {15, 72, 96, 11},
      {1, 1, 0, -1},
      {INT32_MAX, 2, 1, -1},
      {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, -1, 1, -1},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {0, 5, -3, 0},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(MulDiv(C.Number, C.Numerator, C.Denominator), C.Result)
        << C.Number << " * " << C.Numerator << " / " << C.Denominator;
}

TEST(Font, SizeAndHeightAt96PixelsPerInch) {
  const std::pair<int32_t, int32_t> SizeToHeight[] = {{8, -11},  {9, -12},  {10, -13},
                                                      {11, -15}, {12, -16}, {14, -19}};
  for (auto [Size, Height] : SizeToHeight) {
    TFont F;
    F.SetSize(Size);
    EXPECT_EQ(F.Height(), Height) << Size;
    EXPECT_EQ(F.Size(), Size) << Size;
  }
  TFont F("Times New Roman", -15);
  EXPECT_EQ(F.Size(), 11);
  F.SetSize(INT32_MIN);  // does not fit: the window system's -1 comes back
  EXPECT_EQ(F.Height(), 1);
  EXPECT_EQ(FontCodePage(RUSSIAN_CHARSET), 1251u);
  EXPECT_EQ(FontCodePage(EASTEUROPE_CHARSET), 1250u);
}

// On a denser screen a size in points is more pixels, and the size read back
// from a height follows the same resolution; nonsense resolutions are ignored.
TEST(Font, SizeFollowsThePixelsPerInch) {
  struct TCase {
    int32_t Ppi, Size, Height;
  } const Cases[] = {{192, 11, -29}, {192, 8, -21}, {144, 11, -22}, {120, 11, -18}};
  for (const TCase& C : Cases) {
    TFont::SetPixelsPerInch(C.Ppi);
    TFont F;
    F.SetSize(C.Size);
    EXPECT_EQ(F.Height(), C.Height) << C.Ppi << " " << C.Size;
    EXPECT_EQ(F.Size(), C.Size) << C.Ppi << " " << C.Size;
  }
  TFont::SetPixelsPerInch(0);
  TFont::SetPixelsPerInch(-96);
  EXPECT_EQ(TFont::PixelsPerInch(), 120);
  TFont::SetPixelsPerInch(96);
  TFont F("Times New Roman", -15);
  EXPECT_EQ(F.Size(), 11);
}

struct TTextCanvas : ::testing::Test {
  TBitmap B;
  TCanvas& C = B.Canvas();
  void SetUp() override {
    SetUserAnsiCodePage(1252);
    C.Font = TFont("Times New Roman", -15);
    Clear(40, 24, Red);
  }
  void TearDown() override { SetUserAnsiCodePage(0); }
  void Clear(int32_t W, int32_t H, TColor Color) {
    C.Brush.Color = Color;
    B.SetSize(0, 0);
    B.SetSize(W, H);
    C.Brush.Color = clWhite;
  }
  std::vector<uint32_t> Pixels() const { return {B.Bits(), B.Bits() + B.Width() * B.Height()}; }
  // The picture of Text written at (1, 1) with Font, on white.
  std::vector<uint32_t> Render(const std::string& Text, const TFont& Font) {
    Clear(40, 24, clWhite);
    C.Font = Font;
    C.TextOut(1, 1, Text);
    return Pixels();
  }
};

TEST_F(TTextCanvas, MetricsHangTogether) {
  // Relations rather than pixel counts, which change with a font package.
  TFont Status("Arial", 0);
  Status.SetSize(8);
  for (const TFont& F : {TFont("Times New Roman", -15), Status, TFont("Liberation Mono", -13)}) {
    C.Font = F;
    const TFontInstance& I = ResolveFont(F);
    EXPECT_GT(I.Ascent(), I.Descent()) << F.Name();
    EXPECT_GT(I.Descent(), 0) << F.Name();
    EXPECT_EQ(I.Height(), I.Ascent() + I.Descent()) << F.Name();
    EXPECT_EQ(C.TextHeight("Ag"), I.Height()) << F.Name();
    // A cell holds the em (the height asked for) and less than two.
    EXPECT_GE(I.Height(), -F.Height()) << F.Name();
    EXPECT_LT(I.Height(), -2 * F.Height()) << F.Name();
  }
  // A fixed-pitch face: every character as wide as any other.
  C.Font = TFont("Liberation Mono", -13);
  const int32_t n = C.TextWidth("n");
  EXPECT_GT(n, 0);
  EXPECT_EQ(C.TextWidth("iW.m"), 4 * n);
  // The faces the window is designed for resolve to their metric-compatible
  // substitutes, whose widths are the designed ones.
  const std::pair<const char*, const char*> Same[] = {{"Times New Roman", "Liberation Serif"},
                                                      {"Arial", "Liberation Sans"}};
  for (auto [Designed, Installed] : Same) {
    C.Font = TFont(Designed, -15);
    const int32_t w = C.TextWidth("Pelvance reads, one line.");
    C.Font = TFont(Installed, -15);
    EXPECT_EQ(w, C.TextWidth("Pelvance reads, one line.")) << Designed;
  }
}

TEST_F(TTextCanvas, WidthIsTheSumOfTheBytesAndHeightIsConstant) {
  const std::string Text = "Hello, wide World! \xC0\xE9\x97";
  int32_t Sum = 0;
  for (char Ch : Text) Sum += C.TextWidth(std::string(1, Ch));
  EXPECT_EQ(C.TextWidth(Text), Sum);
  EXPECT_GT(C.TextWidth("W"), C.TextWidth("i"));
  EXPECT_EQ(C.TextWidth(""), 0);
  EXPECT_EQ(C.TextHeight(""), 0);
  for (const char* S : {"A", "g", ".", " ", "\xC0", "Wg|"})
    EXPECT_EQ(C.TextHeight(S), ResolveFont(C.Font).Height()) << S;

  // Styles reach fontconfig: bold puts more ink on the page, italic moves it.
  auto Ink = [](const std::vector<uint32_t>& Pixels) {
    int64_t Sum = 0;
    for (uint32_t P : Pixels) Sum += 255 - (P & 0xFF);
    return Sum;
  };
  TFont Bold = C.Font, Italic = C.Font;
  Bold.SetStyle(TFontStyles().Include(fsBold));
  Italic.SetStyle(TFontStyles().Include(fsItalic));
  const std::vector<uint32_t> Regular = Render("nHn", C.Font);
  EXPECT_GT(Ink(Render("nHn", Bold)), Ink(Regular) * 5 / 4);
  EXPECT_NE(Render("nHn", Italic), Regular);
}

TEST_F(TTextCanvas, SolidBrushFillsTheCellClearBrushOnlyDrawsGlyphs) {
  const int32_t W = C.TextWidth("Ag"), H = C.TextHeight("Ag");
  C.Brush.Style = bsSolid;
  C.Brush.Color = clWhite;
  C.TextOut(3, 2, "Ag");
  EXPECT_EQ(C.PenPos, Point(3 + W, 2));
  int32_t Ink = 0;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) {
      const bool InCell = X >= 3 && X < 3 + W && Y >= 2 && Y < 2 + H;
      const TColor P = C.Pixel(X, Y);
      if (!InCell) {
        EXPECT_EQ(P, Red) << X << "," << Y;
        continue;
      }
      // Inside the cell the red is gone: the background is white and the
      // glyphs are black blended over white (grey).
      EXPECT_TRUE(GetRValue(P) == GetGValue(P) && GetGValue(P) == GetBValue(P)) << X << "," << Y;
      if (P != clWhite) ++Ink;
    }
  EXPECT_GT(Ink, 20);

  Clear(40, 24, Red);
  C.Brush.Style = bsClear;
  C.TextOut(3, 2, "Ag");
  int32_t Untouched = 0, Black = 0;
  for (uint32_t P : Pixels()) {
    Untouched += PixelToColor(P) == Red;
    Black += PixelToColor(P) == clBlack;
  }
  EXPECT_GT(Black, 5) << "fully covered pixels take the font colour";
  EXPECT_EQ(Untouched + Ink, 40 * 24) << "everything else keeps the background";
}

TEST_F(TTextCanvas, BytesShowTheCharactersOfTheFontsCodePage) {
  const TFont Western = C.Font;
  TFont Cyrillic = C.Font;
  Cyrillic.SetCharset(RUSSIAN_CHARSET);
  // Cyrillic A (0xC0 in 1251) has the shape of the Latin A in these faces;
  // the 1252 byte is A with a grave accent.
  const std::vector<uint32_t> LatinA = Render("A", Western);
  EXPECT_EQ(Render("\xC0", Cyrillic), LatinA);
  EXPECT_NE(Render("\xC0", Western), LatinA);
  // The cache keeps code pages apart.
  EXPECT_EQ(Render("\xC0", Cyrillic), LatinA);
}

TEST_F(TTextCanvas, UnderlineAndStrikeOutDrawFullLinesInTheFontColour) {
  for (TFontStyle S : {fsUnderline, fsStrikeOut}) {
    TFont Plain("Times New Roman", -15), Styled = Plain;
    Styled.SetStyle(TFontStyles().Include(S));
    Plain.SetColor(RGB(0, 0, 200));
    Styled.SetColor(RGB(0, 0, 200));
    const std::vector<uint32_t> Before = Render("n n", Plain), After = Render("n n", Styled);
    const int32_t W = C.TextWidth("n n");
    std::vector<int32_t> Rows;
    for (int32_t Y = 0; Y < 24; ++Y) {
      bool Full = true, Changed = false;
      for (int32_t X = 0; X < 40; ++X) {
        const bool Differs = Before[size_t(Y * 40 + X)] != After[size_t(Y * 40 + X)];
        Changed = Changed || Differs;
        if (X >= 1 && X < 1 + W)
          Full = Full && After[size_t(Y * 40 + X)] == ColorToPixel(RGB(0, 0, 200));
        else
          EXPECT_FALSE(Differs) << "outside the text at " << X << "," << Y;
      }
      if (Changed) {
        EXPECT_TRUE(Full) << "row " << Y;
        Rows.push_back(Y);
      }
    }
    ASSERT_FALSE(Rows.empty()) << S;
    const int32_t Baseline = 1 + ResolveFont(Plain).Ascent();
    if (S == fsUnderline) {
      EXPECT_GE(Rows.front(), Baseline);
    } else {
      EXPECT_LT(Rows.back(), Baseline);
    }
  }
}

TEST_F(TTextCanvas, TextAtAndBeyondTheEdgesIsClipped) {
  Clear(6, 5, Red);
  C.Brush.Style = bsSolid;
  // Glyphs and cells that stick out of the bitmap on any side.
  for (TPoint P : {Point(-3, -8), Point(4, 3), Point(-1000, 0), Point(INT32_MAX - 2, INT32_MIN + 1),
                   Point(INT32_MIN, INT32_MAX)})
    C.TextOut(P.X, P.Y, "Wg\xC0_");
  Clear(6, 5, Red);
  C.SetClipRect(Rect(0, 0, 2, 2));
  C.Brush.Color = clBlack;
  C.TextOut(0, 0, "WWW");
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 6; ++X)
      EXPECT_EQ(C.Pixel(X, Y), X < 2 && Y < 2 ? clBlack : Red) << X << "," << Y;
}

TEST_F(TTextCanvas, AnyFontNameOrHeightResolvesToSomething) {
  for (TFont F : {TFont("No Such Font Anywhere", -15), TFont("", -15), TFont("Arial", 0),
                  TFont("Arial", 20), TFont("Arial", INT32_MIN), TFont("Arial", INT32_MAX)}) {
    C.Font = F;
    EXPECT_GT(C.TextHeight("A"), 0) << F.Name() << " " << F.Height();
    EXPECT_GT(C.TextWidth("A"), 0) << F.Name() << " " << F.Height();
  }
  C.Font = TFont("Times New Roman", 18);  // a cell height
  EXPECT_LE(std::abs(C.TextHeight("A") - 18), 1);
}

}  // namespace
