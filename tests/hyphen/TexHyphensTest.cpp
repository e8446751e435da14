#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"

using HyphenTest::Breaks;
using HyphenTest::FromPatterns;

namespace {

class TexHyphensTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUserAnsiCodePage(1252); }
  void TearDown() override { SetUserAnsiCodePage(0); }
};

std::string Joined(const std::vector<std::string_view>& Tokens) {
  std::string s;
  for (size_t i = 0; i < Tokens.size(); ++i) s += (i ? "|" : "") + std::string(Tokens[i]);
  return s;
}

TEST_F(TexHyphensTest, Liang) {
  struct Case {
    const char* Patterns;
    const char* Word;
    const char* Expected;
  };
  const Case cases[] = {
      {"a1b", "xaby", "3"},
      // Edge substrings are looked up only in their dotted form.
      {"ab1x", "abxy", ""},
      {".ab1x", "abxy", "3"},
      {"y1zz", "xyzz", ""},
      {"y1zz.", "xyzz", "3"},
      {".xxyz1.", "xxyz", ""},  // a break after the last letter is not in the word
      // Letter case of pattern and word does not matter.
      {"A1B", "xaby", "3"},
      {"a1b", "XABY", "3"},
      // The highest value wins; odd values break.
      {"a1b a2by", "xabyy", ""},
      {"a1b a2by xa3by", "wxabyy", "4"},
      {"1a1b1", "zzabzz", "3 4 5"},
      // The first of two patterns with the same letters is the one used.
      {"a1b a2b", "xaby", "3"},
      {"a2b a1b", "xaby", ""},
      {"a2b A1B", "xaby", ""},
      // Only five steps of a pattern count: the sixth digit is lost.
      {"a2b2c2d2e2f1g", "xabcdefgxx", ""},
      {"a2b2c2d2e1f2g", "xabcdefgxx", "7"},
      // Margins of 2: positions nearer an end go.
      {".x1a", "xaby", ""},
      {"b1y.", "xaby", ""},
      {"a1b b1y y1y.", "xabyy", "3 4"},
      // Trailing space ) , - . ; take no part in the lookups.
      {"a1b", "xaby.", "3"},
      {"a1b", "xaby;),- ", "3"},
      {"y1.", "xaby.", ""},
      {"b1y.", "xabyy.", ""},
      // Other trailing characters do, and widen the right margin.
      {"a1b", "xab!", ""},
      {"a1b", "xaby!", "3"},
      {"y1!.", "xabyy!", ""},
      // Leading punctuation widens the left margin...
      {"a1b", "(xaby", "4"},
      {"a1b", "(aby", ""},
      // ... but only the first position is tested against it.
      {"(1a a1b", "((abxyz", "4"},
      // Digits outside the dots leave a second break before the first or
      // after the last letter, which the margins alone would keep.
      {"1.1a", "ab", ""},
      {"a1.1", "ba", ""},
      // Nothing left after the trim.
      {"1.1", "...", ""},
      {"1.1", "", ""},
      {".1.", " ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Patterns) + " / " + c.Word);
    auto h = FromPatterns(c.Patterns);
    EXPECT_EQ(Breaks(*h, c.Word), c.Expected);
  }
}

TEST_F(TexHyphensTest, WorksOnCyrillicThroughTheLocale) {
  SetUserAnsiCodePage(1251);
  // а1б and the word ВАБГ in capitals; ё and Ё are one letter too.
  auto h = FromPatterns("\xE0\x31\xE1 \xB8\x31\xE2");
  EXPECT_EQ(Breaks(*h, "\xC2\xC0\xC1\xC3"), "3");
  EXPECT_EQ(Breaks(*h, "\xE3\xA8\xC2\xE3"), "3");
  // In code page 1252 the same bytes are à and Á: still one letter in two cases.
  SetUserAnsiCodePage(1252);
  auto w = FromPatterns("\xE0\x31\xE1");
  EXPECT_EQ(Breaks(*w, "z\xC0\xC1z"), "3");
}

// The set is made for the text's code page, whatever the user's is: its
// letters and letter case are that code page's.
TEST_F(TexHyphensTest, WorksInTheTextsCodePageNotTheLocales) {
  struct TCase {
    uint32_t Locale;       // the user's code page
    uint32_t CodePage;     // the text's and the patterns'
    const char* Patterns;  // UTF-8
    const char* Word;      // UTF-8
    const char* Expected;
  } cases[] = {
      // ч is 0xF7, which code page 1252 reads as ÷, no letter: the word
      // would end there and lose its breaks.
      {1252, 1251, "\xD0\xB0\x31\xD1\x87", "\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0", "3"},  // да-ча
      {1252, 1251, "\xD0\xB0\x31\xD1\x87", "\xD0\x94\xD0\x90\xD0\xA7\xD0\x90", "3"},  // ДА-ЧА
      // «да-ча»: the margins count letters.
      {1252, 1251, "\xD0\xB0\x31\xD1\x87", "\xC2\xAB\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0\xC2\xBB", "4"},
      {1251, 1253, "\xCE\xB1\x31\xCE\xBB", "\xCE\xBA\xCE\xB1\xCE\xBB\xCF\x8C", "3"},  // κα-λό
      {1251, 1253, "\xCE\xB1\x31\xCE\xBB", "\xCE\x9A\xCE\x91\xCE\x9B\xCE\x8C", "3"},  // ΚΑ-ΛΌ
      {1251, 1250, "\xC5\x99\x31\xC3\xAD", "p\xC5\x99\xC3\xADklad", "3"},             // př-íklad
      {1251, 1250, "\xC5\x99\x31\xC3\xAD", "P\xC5\x98\xC3\x8DKLAD", "3"},             // PŘ-ÍKLAD
      {1253, 1252, "\xC3\xBC\x31\xC3\x9F",
       "gr\xC3\xBC\xC3\x9F"
       "e",
       "4"},  // grü-ße
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Word) + " in " + std::to_string(c.CodePage) + " under " +
                 std::to_string(c.Locale));
    SetUserAnsiCodePage(c.Locale);
    TTexHyphens h(c.CodePage);
    EXPECT_EQ(h.CodePage(), c.CodePage);
    h.LoadFromText("\\patterns{" + Utf8ToCodePage(c.Patterns, c.CodePage) + "}");
    EXPECT_EQ(Breaks(h, Utf8ToCodePage(c.Word, c.CodePage)), c.Expected);
  }
}

// A pattern file names its code page on its first line; a non-Windows one
// is read into the Windows code page of its script.
TEST_F(TexHyphensTest, PatternFilesNameTheirCodePage) {
  struct TCase {
    std::string Text;
    uint32_t Want;
    std::string After;  // the text once decoded
  } cases[] = {
      {"\\patterns{a1b}", 1252, "\\patterns{a1b}"},
      {"% encoding: windows-1251\n\\patterns{\xE0\x31\xE1}", 1251,
       "% encoding: windows-1251\n\\patterns{\xE0\x31\xE1}"},
      {"% encoding: KOI8-R\n\\patterns{\xC1\x31\xC2}", 1251,
       "% encoding: KOI8-R\n\\patterns{\xE0\x31\xE1}"},  // а1б
      {"% encoding: nonsense\n\\patterns{a1b}", 1252, "% encoding: nonsense\n\\patterns{a1b}"},
      {"% encoding:\twindows-1253\r\n", 1253, "% encoding:\twindows-1253\r\n"},
      {"%encoding: windows-1253\n", 1252, "%encoding: windows-1253\n"},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DecodePatternFile(c.Text, 1252), c.Want);
    EXPECT_EQ(c.Text, c.After);
  }
}

TEST_F(TexHyphensTest, LongWordsAreHyphenatedWhole) {
  auto h = FromPatterns("a1b");
  std::string word;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    word += "xaby";
    if (i) expected += " ";
    expected += std::to_string(4 * i + 3);
  }
  EXPECT_EQ(Breaks(*h, word), expected);
  // A shorter word after it gets a clean value array.
  EXPECT_EQ(Breaks(*h, "abxy"), "");
  EXPECT_EQ(Breaks(*h, "xaby"), "3");
}

// Words too long to keep scratch for are read through the case map as they
// are looked at: the same breaks, dots and case included, as a short word
// with the same ends; and short words after it are as before.
TEST_F(TexHyphensTest, HugeWordsBreakAsShortOnes) {
  auto h = FromPatterns(".x1q a1b q1y.");
  const std::string ends[] = {"x", "qqAbqq", "y"};
  struct {
    size_t Fill;  // q's on either side of the middle
  } rows[] = {{10}, {40000}, {70000}};
  std::vector<int64_t> shortBreaks;
  for (const auto& r : rows) {
    const std::string fill(r.Fill, 'q');
    const std::string word = ends[0] + fill + ends[1] + fill + ends[2];
    TLongBuffer positions;
    h->Hyphenate(word, positions, 1, 1);
    std::vector<int64_t> got;
    for (int32_t i = 0; i < positions.Count(); ++i) {
      int64_t p = positions.Item(i);
      // Back to the places of the shortest word.
      if (p > 2) p -= int64_t(r.Fill - rows[0].Fill);
      if (p > 2 + int64_t(rows[0].Fill) + 6) p -= int64_t(r.Fill - rows[0].Fill);
      got.push_back(p);
    }
    if (shortBreaks.empty()) {
      shortBreaks = got;
      ASSERT_EQ(shortBreaks.size(), 3u) << "x-q, A-b, q-y";
    }
    EXPECT_EQ(got, shortBreaks) << r.Fill;
  }
  EXPECT_EQ(Breaks(*h, "xaby"), "3");
}

TEST_F(TexHyphensTest, PositionsAreAppendedAscending) {
  auto h = FromPatterns("a1b b1c c1d");
  TLongBuffer p;
  EXPECT_EQ(h->Hyphenate("xabcdy", p, 2, 2), 3);
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Item(0), 3);
  EXPECT_EQ(p.Item(1), 4);
  EXPECT_EQ(p.Item(2), 5);
  // Zero-based, as the layout's caller does not want it.
  TLongBuffer z;
  h->HyphenateChars("xabcdy", 6, 2, 2, false, z);
  EXPECT_EQ(z.Item(0), 2);
}

TEST_F(TexHyphensTest, Records) {
  auto h = FromPatterns(".ach4 a2b2c2d2e2f1g 5 x1y");
  ASSERT_EQ(h->Count(), 4);
  const TTexPattern& ach = h->Item(0);
  EXPECT_EQ(ach.KeyLen, 4);
  EXPECT_EQ(std::string(h->Letters().Items().data() + ach.KeyStart, 4), ".ach");
  ASSERT_EQ(ach.Count, 2);
  EXPECT_EQ(ach.Steps[0].Skip, 4);
  EXPECT_EQ(ach.Steps[0].Value, 4);
  EXPECT_EQ(ach.Steps[1].Skip, 0);
  EXPECT_EQ(ach.Steps[1].Value, 0);
  // Six digits: five steps, but the whole key.
  EXPECT_EQ(h->Item(1).Count, 5);
  EXPECT_EQ(h->Item(1).KeyLen, 7);
  // Digits only: an empty key.
  EXPECT_EQ(h->Item(2).KeyLen, 0);
  EXPECT_EQ(h->Item(2).Count, 2);
  EXPECT_EQ(h->MaxKeyLen(), 7);
}

TEST_F(TexHyphensTest, TokensTooLongForTheRecordAreLeftOut) {
  const std::string s255(255, 'q'), s256(256, 'q');
  struct Case {
    std::string Token;
    bool Kept;
  };
  const Case cases[] = {
      {"a1" + s255 + "1b", true},
      {"a1" + s256 + "1b", false},
      {s256 + "1b", false},
      {"a1" + s256, false},  // the closing step counts too
      // Letters after the fifth step make no step, so only the key length counts.
      {"a1b1c1d1e1" + s256 + "1x", true},
      {std::string(32767, 'k'), false},  // one segment, too long for a step
      {"a1b1c1d1e1" + std::string(32762, 'k'), true},
      {"a1b1c1d1e1" + std::string(32763, 'k'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Token.size());
    auto h = FromPatterns("x1y " + c.Token + " z1w");
    EXPECT_EQ(h->Count(), c.Kept ? 3 : 2);
    EXPECT_EQ(Breaks(*h, "axyb"), "3");
    EXPECT_EQ(Breaks(*h, "azwb"), "3");
    for (int32_t i = 0; i < h->Count(); ++i) {
      EXPECT_GE(h->Item(i).KeyLen, 0);
      EXPECT_LE(h->Item(i).Count, 5);
    }
  }
  // A kept long pattern matches whole.
  auto h = FromPatterns("a1" + s255 + "1b");
  EXPECT_EQ(Breaks(*h, "xa" + s255 + "by"), "3 " + std::to_string(3 + 255));
}

TEST_F(TexHyphensTest, StripTexComments) {
  struct Case {
    std::string In, Out;
  };
  const Case cases[] = {
      {"a%b\nc", "ac"},   {"a%b\n\r\n\nc", "ac"},  // every CR and LF right after goes with it
      {"a%b\n d", "a d"}, {"a%b\rc\nd", "ad"},     // a lone CR does not end a comment
      {"a%b", "ab"},                               // no line feed: the "%" alone
      {"a%b%c", "abc"},   {"x%1\ny%2", "xy2"},    {"%%%\n%\n", ""}, {"no comment", "no comment"},
      {"", ""},           {"a\n%x\n\nb", "a\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripTexComments(c.In), c.Out) << c.In;
}

TEST_F(TexHyphensTest, ExtractAndSplit) {
  struct Case {
    std::string Text;
    bool Found;
    std::string Tokens;
  };
  const Case cases[] = {
      {"\\patterns{a1b c1d}", true, "a1b|c1d"},
      {"pre \\patterns{ a1b\n\tc1d\r\n } \\patterns{e1f}", true, "a1b|c1d"},
      {"\\hyphenation{ta-ble} \\patterns{a1b}", true, "a1b"},
      {"\\patterns{a1b", false, ""},
      {"\\Patterns{a1b}", false, ""},
      {"a1b}", false, ""},
      {"\\patterns{}", true, ""},
      {"\\patterns{'a b'1c d1e}", true, "'a b'1c|d1e"},
      {"\\patterns{x'a \"b\" c' d}", true, "x'a \"b\"|c' d"},
      {"\\patterns{'open to the end}", true, "'open to the end"},
      {std::string("\\patterns{a1b\0c1d e}", 20), true, "a1b"},
      {"\\patterns{a\x01"
       "b\x1F"
       "c d\x7F"
       "e\xA0"
       "f}",
       true,
       "a|b|c|d\x7F"
       "e\xA0"
       "f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string block;
    ASSERT_EQ(ExtractPatterns(c.Text, block), c.Found);
    if (c.Found) {
      EXPECT_EQ(Joined(SplitPatterns(block)), c.Tokens);
    }
  }
}

TEST_F(TexHyphensTest, LoadFromText) {
  auto h = FromPatterns("a1b");
  // No block, or a block without its brace: the set stays as it was.
  for (const char* text : {"", "a1b c1d", "\\patterns{c1d", "\\patterns c1d}"}) {
    h->LoadFromText(text);
    EXPECT_EQ(Breaks(*h, "xaby"), "3") << text;
  }
  // A comment hides a brace and joins the lines around it.
  h->LoadFromText("% header\n\\patterns{ c1d % old: }\n e1f%\ng1h }");
  EXPECT_EQ(Breaks(*h, "xaby"), "");
  EXPECT_EQ(Breaks(*h, "xcdy"), "3");
  EXPECT_EQ(Breaks(*h, "xefgh"), "");  // "e1fg1h" is one pattern now
  EXPECT_EQ(Breaks(*h, "xefghy"), "3 5");
  // A set that never saw a block hyphenates nothing.
  TTexHyphens empty(GetACP());
  EXPECT_EQ(Breaks(empty, "xaby"), "");
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(TexHyphensTest, GarbageNeverCrashes) {
  std::mt19937 rng(12345);
  auto bytes = [&](size_t n, bool printable) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
      s.push_back(printable ? char(' ' + rng() % 95) : char(rng() % 256));
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    bool printable = round % 2 == 0;
    std::string text = bytes(rng() % 200, printable) + "\\patterns{" +
                       bytes(rng() % 2000, printable) + (round % 3 ? "}" : "") +
                       bytes(rng() % 50, printable);
    TTexHyphens h(GetACP());
    h.LoadFromText(text);
    for (int w = 0; w < 20; ++w) {
      std::string word = bytes(rng() % 30, printable);
      TLongBuffer p;
      int32_t n = h.Hyphenate(word, p, 2, 2);
      ASSERT_EQ(n, p.Count());
      for (int32_t k = 1; k < n; ++k) ASSERT_LT(p.Item(k - 1), p.Item(k));
    }
  }
}

}  // namespace
