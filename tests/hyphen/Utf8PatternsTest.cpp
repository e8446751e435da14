// Pattern files in UTF-8 (the Indic scripts, which no single-byte code page
// holds): their own alphabet, case folded, the same method as an 8-bit set,
// no break inside a cluster, and a file with too many letters refused like
// one that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/CharInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/Exceptions.h"
#include "support/Paths.h"
#include "text/CharTrail.h"

using HyphenTest::Breaks;
using HyphenTest::ReadFile;

namespace {

std::unique_ptr<TTexHyphens> Utf8Set(const std::string& Patterns) {
  auto h = std::make_unique<TTexHyphens>(CodePageUtf8);
  EXPECT_TRUE(h->LoadFromText("% encoding: utf-8\n\\patterns{" + Patterns + "}"));
  return h;
}

// Real words of the sample texts with the breaks the shipped patterns give.
// Every row was checked by hand against the patterns (break before a
// consonant or an independent vowel, after a vowel sign, never around a
// linking virama or before a sign that ends a syllable) and agrees with
// libhyphen on the same dictionary, margins of two characters.
struct TRealCase {
  const char* File;
  const char* Word;
  const char* Breaks;
};
// The script each set reads from its own letters.
const std::pair<const char*, const char*> SetScripts[] = {
    {"hi_IN.tex", "Deva"}, {"mr_IN.tex", "Deva"}, {"bn_IN.tex", "Beng"}, {"as_IN.tex", "Beng"},
    {"te_IN.tex", "Telu"}, {"ta_IN.tex", "Taml"}, {"gu_IN.tex", "Gujr"}, {"kn_IN.tex", "Knda"},
    {"ml_IN.tex", "Mlym"}, {"or_IN.tex", "Orya"}, {"pa_IN.tex", "Guru"}};
const TRealCase RealCases[] = {
    {"hi_IN.tex", "अधिकारों", "4 6"},
    {"hi_IN.tex", "अन्तरात्मा", "5 7"},
    {"hi_IN.tex", "स्वतन्त्रता", "4 5 10"},
    {"hi_IN.tex", "भाईचारे", "3 4 6"},
    {"hi_IN.tex", "बुद्धि", "3"},
    {"hi_IN.tex", "मनुष्यों", "4"},
    {"hi_IN.tex", "उन्हें", ""},
    {"mr_IN.tex", "एकमेकांशी", "3 5 8"},
    {"mr_IN.tex", "त्यांना", "6"},
    {"mr_IN.tex", "जन्मतःच", "5"},
    {"bn_IN.tex", "জন্মগ্রহণ", "5 8"},
    {"bn_IN.tex", "তাঁদের", "4"},
    {"bn_IN.tex", "নিয়ে", "3"},
    {"te_IN.tex", "ప్రతిపత్తిస్వత్వముల", "4 6 7 11 14 17"},
    {"te_IN.tex", "భ్రాతృభావముతో", "5 7 9 10 12"},
    {"ta_IN.tex", "சுதந்திரமாகவே", "3 6 8 9 11 12"},
    {"ta_IN.tex", "சகோதர", "4"},
    // Quotes, a danda and a comma around a word widen its margins, as
    // punctuation does in every set.
    {"hi_IN.tex", "\"अधिकारों\"", "5 7"},
    {"hi_IN.tex", "अधिकारों।", "4 6"},
};

TEST(Utf8PatternsTest, RealWordsGetThePatternsBreaks) {
  std::string lastFile;
  std::unique_ptr<TTexHyphens> h;
  for (const TRealCase& c : RealCases) {
    if (c.File != lastFile) {
      lastFile = c.File;
      std::string text = ReadFile(TestPaths::PatternDir() + "/" + c.File);
      if (text.empty()) SKIP_WITHOUT_SYSTEM_DATA(std::string(c.File) + " (pattern_files)");
      ASSERT_EQ(DecodePatternFile(text, 1252), CodePageUtf8) << c.File;
      h = std::make_unique<TTexHyphens>(CodePageUtf8);
      ASSERT_TRUE(h->LoadFromText(text)) << c.File;
      // A set in UTF-8 never passes for one that suits any code page.
      EXPECT_FALSE(h->AsciiOnly());
      EXPECT_GT(h->Count(), 50) << c.File;
    }
    EXPECT_EQ(Breaks(*h, c.Word), c.Breaks) << c.File << " " << c.Word;
  }
}

TEST(Utf8PatternsTest, EachSetKnowsItsScript) {
  for (const auto& [file, script] : SetScripts) {
    std::string text = ReadFile(TestPaths::PatternDir() + "/" + file);
    if (text.empty()) SKIP_WITHOUT_SYSTEM_DATA(std::string(file) + " (pattern_files)");
    TTexHyphens h(DecodePatternFile(text, 1252));
    ASSERT_TRUE(h.LoadFromText(text)) << file;
    EXPECT_EQ(h.Script(), script) << file;
  }
  EXPECT_EQ(TTexHyphens(1252).Script(), "");
}

TEST(Utf8PatternsTest, LettersAreFoldedAndCountedAsCharacters) {
  // Armenian has letter case: a pattern in small letters breaks a word in
  // capitals, and the positions count characters, not bytes.
  auto h = Utf8Set("ա1բ .գա1");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"գաբաբգ", "3 5"},
      {"ԳԱԲԱԲԳ", "3 5"},
      {"գԱբաԲգ", "3 5"},
      {"ԳԱաաա", "3"},
      // A key that reaches a word's edge matches only with its dot, as in
      // every set.
      {"աբաբ", ""},
      // A letter the patterns lack is a letter all the same; a mark of
      // punctuation is not, and widens the margin.
      {"xաբx", "3"},
      {"«գաբաբգ»", "4 6"},
      // Unknown characters never match a key, whatever their bytes.
      {"գա\xFFբաբգ", "3 6"},
      {"", ""},
  };
  for (const auto& [word, breaks] : cases) EXPECT_EQ(Breaks(*h, word), breaks) << word;
}

TEST(Utf8PatternsTest, NoBreakInsideACluster) {
  // Patterns that would break everywhere: the breaks that fall before a
  // vowel sign, a nukta or a joiner, or after a virama that links two
  // consonants, are dropped; a Tamil pulli ends its syllable, so the break
  // after it stays.
  auto h = Utf8Set("1क 1ि 1् 1ष 1़ 1‍ 1க 1் 1ட");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ककिकक", "2 4"},                  // क-कि-कक
      {"कक्षकक", "2 5"},                  // क-क्ष-कक
      {"कक़कक", "2 4"},                   // क-क़-कक
      {"कक्‍षकक", "2 6"},  // a half form kept with its joiner and letter
      {"கக்டகக", "2 4 5"},                // க-க்-ட-கக
  };
  for (const auto& [word, breaks] : cases) EXPECT_EQ(Breaks(*h, word, 1, 1), breaks) << word;
}

TEST(Utf8PatternsTest, TooManyLettersAreRefusedLikeAnUnreadableFile) {
  // One letter too many for the alphabet: 201 CJK ideographs.
  std::string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + char32_t(TPatternAlphabet::MaxLetters) + 1; ++c) {
    many += char(0xE0 | (c >> 12));
    many += char(0x80 | ((c >> 6) & 0x3F));
    many += char(0x80 | (c & 0x3F));
    many += "1 ";
  }
  const std::string dir = TestPaths::MakeTempDir();
  std::ofstream(dir + "/zh.tex", std::ios::binary)
      << "% encoding: utf-8\n\\patterns{" << many << "}";
  // The same count less one is fine.
  std::ofstream(dir + "/ok.tex", std::ios::binary)
      << "% encoding: utf-8\n\\patterns{" << many.substr(0, many.size() - 5) << "}";

  THyphenBuffer catalogue(dir, 1252);
  catalogue.AddFile("zh.tex");
  catalogue.AddFile("ok.tex");
  try {
    catalogue.GetHyphens(0);
    FAIL() << "a set with too many letters was loaded";
  } catch (const EFileStreamError& e) {
    EXPECT_NE(std::string(e.what()).find(dir + "/zh.tex"), std::string::npos) << e.what();
  }
  int reports = 0;
  catalogue.OnLoadError = [&](const std::exception&) { ++reports; };
  EXPECT_EQ(catalogue.TryGetHyphens(0), nullptr);
  EXPECT_EQ(catalogue.TryGetHyphens(0), nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(catalogue.Loaded(0));
  TTexHyphens* ok = catalogue.GetHyphens(1);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->CodePage(), CodePageUtf8);
  EXPECT_EQ(ok->Count(), TPatternAlphabet::MaxLetters);
  EXPECT_EQ(Breaks(*ok, "\u4E00\u4E01\u4E02\u4E00", 1, 1), "3 4");
}

}  // namespace

// A Hindi text in the line: each word reaches the set in UTF-8, and at every
// width the line breaks a word only where the patterns allow, between two
// cells (so never inside a conjunct or before a vowel sign).
TEST(Utf8PatternsTest, WordsOfTheLineReachTheSetInUtf8) {
  std::string patterns = ReadFile(TestPaths::PatternDir() + "/hi_IN.tex");
  if (patterns.empty()) SKIP_WITHOUT_SYSTEM_DATA("hi_IN.tex (pattern_files)");
  ASSERT_EQ(DecodePatternFile(patterns, 1252), CodePageUtf8);
  TTexHyphens hindi(CodePageUtf8);
  ASSERT_TRUE(hindi.LoadFromText(patterns));
  // Words of the row table above, each with the points it gives.
  const std::vector<std::pair<std::u32string, std::set<int32_t>>> words = {
      {U"अधिकारों", {4, 6}}, {U"अन्तरात्मा", {5, 7}}, {U"स्वतन्त्रता", {4, 5, 10}}};
  std::u32string all;
  for (const auto& [word, points] : words) all += word + U" ";
  TOneLineText text;
  text.SetWideText(EncodeUtf8(all), 1252);
  TBitmap line;
  line.SetSize(300, 30);
  line.Canvas().Font = TFont("Liberation Serif", -16);
  std::set<std::pair<int32_t, int32_t>> used;  // (word, point)
  for (int32_t width = 30; width < 200; width += 2) {
    SCOPED_TRACE(width);
    TCharTrailBuffer trail(0, text);
    trail.LayoutTo(text.Length() + 1, line.Canvas(), width, &hindi);
    for (int32_t i = 0; i < trail.Count(); ++i) {
      const TTrailCell& cell = trail.Item(i);
      if (cell.Length != 0) continue;
      // The hyphen stands for where the rest begins: a cell of its own.
      ASSERT_LT(i + 1, trail.Count());
      EXPECT_EQ(trail.Item(i + 1).TextPos, cell.TextPos);
      EXPECT_TRUE(trail.Item(i + 1).LineStart);
      int32_t start = 1;
      for (size_t w = 0; w < words.size(); ++w) {
        const int32_t length = int32_t(words[w].first.size());
        if (cell.TextPos > start && cell.TextPos < start + length) {
          const int32_t point = cell.TextPos - start + 1;
          EXPECT_EQ(words[w].second.count(point), 1u) << "word " << w << " broken at " << point;
          used.insert({int32_t(w), point});
        }
        start += length + 1;
      }
    }
  }
  // Every word is broken somewhere at some width.
  std::set<int32_t> broken;
  for (const auto& [w, point] : used) broken.insert(w);
  EXPECT_EQ(broken.size(), words.size());
}
