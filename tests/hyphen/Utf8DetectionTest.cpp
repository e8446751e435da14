// A text in a script no code page holds gets the pattern set in UTF-8 of its
// script; languages that share a script are told apart by their common
// words; a text in any other script loads no file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "detection/Detection.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/encoding/Letters.h"
#include "support/Paths.h"

namespace {

std::string Sample(const std::string& Name) {
  return HyphenTest::ReadFile(TestPaths::DataDir() + "/scripts/" + Name);
}

TEST(Utf8DetectionTest, EachScriptGetsItsSet) {
  const std::string dir = TestPaths::PatternDir();
  const std::vector<std::string> files = FindPatternFiles(dir);
  if (files.empty()) SKIP_WITHOUT_SYSTEM_DATA("the pattern files in " + dir);
  struct TCase {
    const char* Sample;
    const char* Expected;  // "" for none
  };
  const TCase cases[] = {
      {"hi.txt", "hi_IN.tex"},
      {"mr.txt", "mr_IN.tex"},
      {"bn.txt", "bn_IN.tex"},
      {"ta.txt", "ta_IN.tex"},
      {"te.txt", "te_IN.tex"},
      // Scripts without a set in UTF-8: no file is even read.
      {"ar.txt", ""},
      {"he.txt", ""},
      {"km.txt", ""},
      {"my.txt", ""},
      {"mixed-en-ar.txt", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sample);
    THyphenBuffer cat(dir, 1252);
    for (const std::string& f : files) cat.AddFile(f);
    const std::string text = Sample(c.Sample);
    EXPECT_EQ(ScriptHasUtf8Sets(DominantScript(text)), *c.Expected != '\0');
    const int32_t best = DetectUtf8Hyphenation(text, cat, 200);
    EXPECT_EQ(best < 0 ? "" : cat.FileName(best), c.Expected);
    // Only files of the text's script are read, and of its language when the
    // common words tell it.
    std::vector<std::string> loaded;
    for (int32_t k = 0; k < cat.Count(); ++k)
      if (cat.Loaded(k)) loaded.push_back(cat.FileName(k));
    if (*c.Expected == '\0')
      EXPECT_TRUE(loaded.empty());
    else
      EXPECT_EQ(loaded, std::vector<std::string>{c.Expected});
  }
}

TEST(Utf8DetectionTest, CommonWordsTellLanguagesOfOneScriptApart) {
  EXPECT_EQ(GuessUtf8Language({"यह", "किताब", "मेरी", "है", "और", "वह", "तुम्हारी", "है।"}), "hi");
  EXPECT_EQ(GuessUtf8Language({"हे", "पुस्तक", "माझे", "आहे", "आणि", "ते", "तुझे", "आहे."}), "mr");
  EXPECT_EQ(GuessUtf8Language({"এবং", "করে", "তিনি", "বই"}), "bn");
  EXPECT_EQ(GuessUtf8Language({"আৰু", "কৰি", "তেওঁ", "কিতাপ"}), "as");
  // Too few hits, or a tie: no guess.
  EXPECT_EQ(GuessUtf8Language({"है", "और"}), "");
  EXPECT_EQ(GuessUtf8Language({"है", "और", "के", "आहे", "आणि", "व"}), "");
  EXPECT_EQ(GuessUtf8Language({}), "");
}

TEST(Utf8DetectionTest, WithoutACommonWordTheSetsOfTheScriptCompete) {
  // A user's files: one named for Hindi, one for no language, one for
  // Tamil. A Devanagari text without common words scores the first two;
  // the unnamed file is read to learn its script, the Tamil one is not.
  const std::string dir = TestPaths::MakeTempDir();
  const auto write = [&](const std::string& Name, const std::string& Patterns) {
    std::ofstream(dir + "/" + Name, std::ios::binary)
        << "% encoding: utf-8\n\\patterns{" << Patterns << "}";
  };
  write("hi_IN.tex", "1क");
  write("mine.tex", "1क 1ख 1ग");
  write("ta_IN.tex", "1க");
  THyphenBuffer cat(dir, 1252);
  for (const std::string& f : FindPatternFiles(dir)) cat.AddFile(f);
  const int32_t best = DetectUtf8Hyphenation("कखगकखग खगकखगक", cat, 200);
  ASSERT_GE(best, 0);
  EXPECT_EQ(cat.FileName(best), "mine.tex");
  EXPECT_FALSE(cat.Loaded(cat.IndexOfFile("ta_IN.tex")));
}

}  // namespace
