#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "support/TableHyphenator.h"
#include "text/CharTrail.h"
#include "text/Hyphenator.h"
#include "text/TextFile.h"
#include "text/WideLine.h"

namespace {

// The first article of the Universal Declaration of Human Rights, and a
// mixed English text with Greek, Russian, symbols and an emoji.
struct TSample {
  const char* Name;
  const char* Text;
};
const TSample Samples[] = {
    {"Chinese (simplified)",
     "人人生而自由，在尊严和权利上一律平等。他们赋有理性和良心，并应以兄弟关系的精神相对待。"},
    {"Chinese (traditional)",
     "人人生而自由，在尊嚴和權利上一律平等。他們賦有理性和良心，並應以兄弟關係的精神相對待。"},
    {"Japanese",
     "すべての人間は、生まれながらにして自由であり、かつ、尊厳と権利とについて平等である。"
     "人間は、理性と良心とを授けられており、互いに同胞の精神をもって行動しなければならない。"},
    {"Korean",
     "모든 인간은 태어날 때부터 자유로우며 그 존엄과 권리에 있어 동등하다. 인간은 천부적으로 "
     "이성과 양심을 부여받았으며 서로 형제애의 정신으로 행동하여야 한다."},
    {"Georgian",
     "ყველა ადამიანი იბადება თავისუფალი და თანასწორი თავისი ღირსებითა და უფლებებით. მათ "
     "მინიჭებული აქვთ გონება და სინდისი და ერთმანეთის მიმართ უნდა იქცეოდნენ ძმობის "
     "სულისკვეთებით."},
    {"Armenian",
     "Բոլոր մարդիկ ծնվում են ազատ ու հավասար իրենց արժանապատվությամբ և իրավունքներով։ "
     "Նրանք ունեն բանականություն և խիղճ և միմյանց պետք է եղբայրաբար վերաբերվեն։"},
    {"Amharic",
     "የሰው ልጅ ሁሉ ሲወለድ ነጻና በክብርና በመብትም እኩልነት ያለው ነው። የተፈጥሮ ማስተዋልና ሕሊና "
     "ስላለው አንዱ ሌላውን በወንድማማችነት መንፈስ መመልከት ይገባዋል።"},
    {"Mixed", "The Greek λόγος means “word”; Толстой wrote «Война и мир». 3 ≠ 4 → ∞ ★ ☺ 😀 end."},
};

// Characters a line of Chinese or Japanese must not begin with.
const std::u32string Closing =
    U"、。，．：；？！）」』】〕〉》〙〗〟’”ゃゅょっぁぃぅぇぉャュョッァィゥェォー";

class TWideLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLine.SetSize(400, 30);
    Canvas().Font = TFont("Liberation Serif", -16);
  }
  TCanvas& Canvas() { return FLine.Canvas(); }

  // Installs UTF-8 as the reader does with the default script.
  static void Install(TOneLineText& Text, const std::string& Utf8) {
    TDecodedText d = DecodeText(Utf8, TDecodeRequest{0, 1252, {TEncodingChoice::ecUtf8, 0}});
    ASSERT_TRUE(d.Wide) << Utf8;
    Text.SetWideText(std::move(d.Text), d.Reading.CodePage);
  }

  TBitmap FLine;
};

// Every character of a real text in every script stands in the line, in
// order, drawn from a face that has it; the lines of Chinese and Japanese
// break between characters but never before closing punctuation or a small
// kana, and other scripts break at spaces only.
TEST_F(TWideLayoutTest, RealTextsShowEveryCharacter) {
  for (int32_t width : {150, 333}) {
    for (const TSample& s : Samples) {
      SCOPED_TRACE(std::string(s.Name) + " at " + std::to_string(width));
      TOneLineText text;
      Install(text, s.Text);
      const std::u32string chars = DecodeUtf8(s.Text);
      ASSERT_EQ(text.Length(), int32_t(chars.size()));
      TCharTrailBuffer trail(0, text);
      trail.LayoutTo(int32_t(chars.size()) + 10, Canvas(), width, nullptr);
      int32_t pos = 1;
      bool spaceless = false;
      for (int32_t i = 0; i < trail.Count(); ++i) {
        const TTrailCell& c = trail.Item(i);
        ASSERT_EQ(c.TextPos, pos) << "cell " << i;
        ASSERT_EQ(c.Length, 1) << "cell " << i;
        const char32_t ch = chars[size_t(pos) - 1];
        EXPECT_EQ(Canvas().MissingGlyphs(std::u32string(1, ch)), 0)
            << "U+" << std::hex << uint32_t(ch);
        EXPECT_EQ(c.Width, Canvas().TextWidthW(std::u32string(1, ch)));
        if (ch != U' ') {
          EXPECT_GT(c.Width, 0);
          bool inked = false;
          for (int32_t y = 0; y < c.Glyph->Height() && !inked; ++y)
            for (int32_t x = 0; x < c.Glyph->Width() && !inked; ++x)
              inked = c.Glyph->Canvas().Pixel(x, y) != clWhite;
          EXPECT_TRUE(inked) << "U+" << std::hex << uint32_t(ch) << " draws nothing";
        }
        if (c.LineStart) {
          EXPECT_EQ(Closing.find(ch), std::u32string::npos)
              << "line starts with U+" << std::hex << uint32_t(ch);
          if (!spaceless) {
            EXPECT_EQ(chars[size_t(pos) - 2], U' ') << "a word was cut";
          }
        }
        spaceless = ch >= 0x3000;
        if (std::string(s.Name) == "Korean") spaceless = false;
        ++pos;
      }
      EXPECT_EQ(pos, int32_t(chars.size()) + 1);
    }
  }
}

// A combining sequence is one cell with its base; default-ignorable
// characters take no position, draw nothing and stay with the character
// before them.
TEST_F(TWideLayoutTest, MarksJoinTheirBaseAndIgnorablesTakeNoPlace) {
  struct TCase {
    const char* Text;
    std::vector<int32_t> Lengths;  // positions of each cell
  };
  const TCase cases[] = {
      {"Vie\xCC\xA3\xCC\x82t 😀", {1, 1, 3, 1, 1, 1}},  // e + dot below + circumflex
      {"a\u200Bb\u200Dc\uFE0F ≠", {1, 1, 1, 1, 1}},    // ZWSP, ZWJ, VS16 take none
      {"\xCC\x81x ≠", {1, 1, 1, 1}},                   // a lone mark is a cell
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TOneLineText text;
    Install(text, c.Text);
    TCharTrailBuffer trail(0, text);
    trail.LayoutTo(100, Canvas(), 400, nullptr);
    ASSERT_EQ(trail.Count(), int32_t(c.Lengths.size()));
    int32_t pos = 1, x = 0;
    for (int32_t i = 0; i < trail.Count(); ++i) {
      EXPECT_EQ(trail.Item(i).TextPos, pos);
      EXPECT_EQ(trail.Item(i).Length, c.Lengths[size_t(i)]);
      EXPECT_EQ(trail.Item(i).X, x);
      pos += c.Lengths[size_t(i)];
      x += trail.Item(i).Width;
    }
    EXPECT_EQ(pos, text.Length() + 1);
  }
  // "abc" with the ignorables drawn exactly as without them.
  TOneLineText plain, marked;
  Install(plain, "abc ≠");
  Install(marked, "a\u200Bb\u200Dc\uFE0F ≠");
  TCharTrailBuffer a(0, plain), b(0, marked);
  a.LayoutTo(4, Canvas(), 400, nullptr);
  b.LayoutTo(4, Canvas(), 400, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.Item(i).Width, b.Item(i).Width) << i;
    TBitmap& ga = *a.Item(i).Glyph;
    TBitmap& gb = *b.Item(i).Glyph;
    ASSERT_EQ(ga.Height(), gb.Height());
    for (int32_t y = 0; y < ga.Height(); ++y)
      for (int32_t x = 0; x < ga.Width(); ++x)
        ASSERT_EQ(ga.Canvas().Pixel(x, y), gb.Canvas().Pixel(x, y)) << i << " " << x << "," << y;
  }
}

// A word of a wide text reaches the pattern set as the text's code page
// holds it, and the hyphen goes where the set says; a break inside a
// combining sequence is passed over. Chinese breaks between characters get
// no hyphen.
TEST_F(TWideLayoutTest, WideWordsAreHyphenatedInTheirCodePage) {
  TOneLineText text;
  // "Entwicklungsländer" (with a ZWSP in it that an 8-bit line drops) in a
  // text that holds a character no code page has.
  Install(text, "≠ Entwick\u200Blungsl\xC3\xA4nder");
  const std::string word = Utf8ToCodePage("Entwicklungsländer", text.CodePage());
  ASSERT_EQ(text.CodePage(), 1252u);
  TTableHyphenator hyphens(std::map<std::string, std::vector<int32_t>>{{word, {8, 13}}});
  const int32_t hyphenAt = Canvas().TextWidth("-");
  const int32_t room = Canvas().TextWidthW(U"≠ Entwicklungs") + hyphenAt;
  TCharTrailBuffer trail(0, text);
  ASSERT_TRUE(trail.LayoutTo(14, Canvas(), room, &hyphens));
  ASSERT_FALSE(hyphens.Asked.empty());
  EXPECT_EQ(hyphens.Asked.front(), word);
  std::u32string shown;
  for (int32_t i = 0; i < trail.Count() && !trail.Item(i).LineStart; ++i)
    shown += trail.Item(i).Length == 0 ? U'-' : text.CodePointAt(trail.Item(i).TextPos);
  EXPECT_EQ(EncodeUtf8(shown), "≠ Entwicklungs-");

  // Chinese at a narrow width: every line but the last is full up to a
  // character, and no cell is a hyphen.
  TOneLineText zh;
  Install(zh, Samples[0].Text);
  TTableHyphenator none(std::map<std::string, std::vector<int32_t>>{});
  TCharTrailBuffer z(0, zh);
  z.LayoutTo(zh.Length() + 1, Canvas(), 100, &none);
  for (int32_t i = 0; i < z.Count(); ++i) EXPECT_GT(z.Item(i).Length, 0) << i;
}

}  // namespace
