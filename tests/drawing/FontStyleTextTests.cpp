/*
 * Tests the two-way conversion between font style sets and their text. TextToFontStyle sets a
 * style for each style word found anywhere in the text, ignoring ASCII case. FontStyleToText
 * writes the words in a fixed order, each followed by a space, or Regular when no style is set.
 */
#include <gtest/gtest.h>

#include "drawing/FontStyleText.h"

namespace {

TFontStyles Styles(std::initializer_list<TFontStyle> List) {
  TFontStyles S;
  for (TFontStyle F : List) S.Include(F);
  return S;
}

TEST(FontStyleText, ReadsEveryWordAnywhereInAnyCase) {
  struct TCase {
    const char* Text;
    TFontStyles Style;
  };
  const TCase Cases[] = {
      {"bold italic", Styles({fsBold, fsItalic})},
      {"ITALIC,BOLD", Styles({fsBold, fsItalic})},
      {"xBOLDx italic", Styles({fsBold, fsItalic})},
      {"Underline ", Styles({fsUnderline})},
      {"Regular", Styles({})},
      {"", Styles({})},
      {"strikeOUTunderline", Styles({fsUnderline, fsStrikeOut})},
      {"B O L D", Styles({})},
      {"\xE2OLD", Styles({})},  // only ASCII letters fold
  };
  for (const TCase& C : Cases) EXPECT_EQ(TextToFontStyle(C.Text), C.Style) << C.Text;
}

TEST(FontStyleText, WritesWordsWithTrailingSpacesAndRoundTrips) {
  EXPECT_EQ(FontStyleToText(Styles({})), "Regular");
  EXPECT_EQ(FontStyleToText(Styles({fsBold, fsItalic})), "Bold Italic ");
  EXPECT_EQ(FontStyleToText(Styles({fsStrikeOut, fsBold, fsUnderline, fsItalic})),
            "Bold Italic Underline Strikeout ");
  // All 16 combinations of the four style bits must survive writing and reading back.
  for (uint8_t Bits = 0; Bits < 16; ++Bits) {
    TFontStyles S;
    S.Bits = Bits;
    EXPECT_EQ(TextToFontStyle(FontStyleToText(S)), S) << int(Bits);
  }
}

}  // namespace
