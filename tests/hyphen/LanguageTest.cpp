#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "detection/Detection.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/encoding/Nls.h"
#include "support/Paths.h"
#include "text/OneLineText.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& Path, const std::string& Text) {
  fs::create_directories(fs::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> w;
  TOneLineText t;
  t.SetText(Text);
  return OpeningWords(t, 200);
}

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetUserAnsiCodePage(0); }
};

TEST_F(LanguageTest, PatternFileNamesTellTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.tex", "en"},
      {"de-1996.tex", "de"},
      {"ru.tex", "ru"},
      {"EN_gb.TEX", "en"},
      {"sub/dir/pl_PL.tex", "pl"},
      {"uk_UA.tex", "uk"},
      {"ukhyphen.tex", "en"},  // British English, not Ukrainian
      {"ushyphen.tex", "en"},
      {"hyphen.tex", "en"},
      {"gehyph.tex", "de"},
      {"dehyph-exptl.tex", "de"},
      {"czhyph2.tex", "cs"},
      {"skhyph.tex", "sk"},
      {"grhyph.tex", "el"},
      {"ruhyph.tex", "ru"},
      {"english.tex", ""},
      {"x.tex", ""},
      {"abcd_EF.tex", ""},
      {"en2.tex", ""},
      {"en", ""},
      {"_en.tex", ""},
      {"hyphens.tex", ""},
  };
  for (const auto& [name, language] : cases) EXPECT_EQ(PatternFileLanguage(name), language) << name;
}

TEST_F(LanguageTest, GuessNeedsThreeHitsAndAClearLead) {
  SetUserAnsiCodePage(1252);
  const std::pair<const char*, const char*> cases[] = {
      {"Once upon a time the king and the queen lived", "en"},
      {"THE The the", "en"},                                   // case does not matter
      {"(The, \"the\" and... \x93the\x94 \xabthe\xbb", "en"},  // nor do punctuation and quotes
      {"the and", ""},                                         // two hits are not enough
      {"der die das the of and", ""},                          // three each: a tie
      {"der die das the of and zu", "de"},
      {"t-he o-f a-nd", ""},         // hyphens split words
      {"theory often andante", ""},  // whole words only
      {"", ""},
  };
  for (const auto& [text, language] : cases)
    EXPECT_EQ(GuessLanguage(Words(text), 1252), language) << text;

  // Cyrillic in the text's code page, not the user's, upper case folded by
  // its map.
  EXPECT_EQ(GuessLanguage(Words(Utf8ToCodePage("ЧТО он, Как «это»", 1251)), 1251), "ru");
  EXPECT_EQ(GuessLanguage(Words(Utf8ToCodePage("Що він, Як «це»", 1251)), 1251), "uk");
  // A list is read in the text's code page: German in Central European.
  EXPECT_EQ(GuessLanguage(Words(Utf8ToCodePage("Für die Kinder und für die", 1250)), 1250), "de");
}

// A folder with one file per language, where the German patterns break
// everything and the English ones little: English text keeps to the English
// files, and a text in a language with no file of its own is scored against
// every file.
TEST_F(LanguageTest, CandidatesAreTheFilesOfTheGuessedLanguage) {
  SetUserAnsiCodePage(1252);
  const std::string root = TestPaths::MakeTempDir() + "/";
  WriteFile(root + "de_DE.tex", "\\patterns{ 1a1 1e1 1i1 1o1 1u1 }");
  WriteFile(root + "en_GB.tex", "\\patterns{ a1b }");
  WriteFile(root + "en_US.tex", "\\patterns{ e1r }");
  WriteFile(root + "misc.tex", "\\patterns{ o1u }");
  struct Case {
    const char* Text;
    const char* Expected;  // "" for none
    std::vector<std::string> Loaded;
  };
  const Case cases[] = {
      {"the every of the thermal and the lake", "en_US.tex", {"en_GB.tex", "en_US.tex"}},
      {"the xaby of the xaby and the water", "en_GB.tex", {"en_GB.tex", "en_US.tex"}},
      {"the and of", "", {"en_GB.tex", "en_US.tex"}},  // no points in either English file
      {"el agua del río y la casa de la",
       "de_DE.tex",
       {"de_DE.tex", "en_GB.tex", "en_US.tex", "misc.tex"}},
      {"xaby houses", "de_DE.tex", {"de_DE.tex", "en_GB.tex", "en_US.tex", "misc.tex"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    THyphenBuffer cat(root, GetACP());
    for (const std::string& f : FindPatternFiles(root)) cat.AddFile(f);
    TOneLineText text;
    text.SetText(c.Text);
    const int32_t best = DetectHyphenation(text, 1252, cat, 200);
    EXPECT_EQ(best < 0 ? "" : cat.FileName(best), c.Expected);
    std::vector<std::string> loaded;
    for (int32_t k = 0; k < cat.Count(); ++k)
      if (cat.Loaded(k)) loaded.push_back(cat.FileName(k));
    EXPECT_EQ(loaded, c.Loaded);
  }
}

TEST_F(LanguageTest, CatalogueIsSortedByRelativePathIgnoringCase) {
  SetUserAnsiCodePage(1252);
  const std::string root = TestPaths::MakeTempDir();
  for (const char* f : {"b.tex", "a.tex", "A.tex", "a/z.tex", "C/y.tex", "c/x.tex", "B/a/b.tex",
                        "ab.tex", "a-b.tex", "notes.txt"})
    WriteFile(root + "/" + f, "");
  // A folder ranks by its name among the files beside it; names equal but
  // for case come in byte order.
  const std::vector<std::string> expected = {"a/z.tex",   "a-b.tex", "A.tex",   "a.tex",  "ab.tex",
                                             "B/a/b.tex", "b.tex",   "c/x.tex", "C/y.tex"};
  std::vector<std::string> found = FindPatternFiles(root);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(FindPatternFiles(root + "/"), expected);
}

// The shipped pattern files with a paragraph of prose in each of their
// languages, in that language's code page, on a western desktop: each file
// names its own code page.
TEST_F(LanguageTest, EveryShippedLanguageIsDetected) {
  const std::string dir = TestPaths::PatternDir();
  const std::vector<std::string> files = FindPatternFiles(dir);
  if (files.empty()) SKIP_WITHOUT_SYSTEM_DATA("the pattern files in " + dir);
  const std::map<std::string, uint32_t> codePages = {
      {"en", 1252}, {"de", 1252}, {"fr", 1252}, {"es", 1252}, {"it", 1252}, {"nl", 1252},
      {"pt", 1252}, {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"ru", 1251},
      {"uk", 1251}, {"bg", 1251}, {"el", 1253}, {"af", 1252}, {"ca", 1252}, {"da", 1252},
      {"gl", 1252}, {"id", 1252}, {"is", 1252}, {"nb", 1252}, {"sv", 1252}, {"hr", 1250},
      {"ro", 1250}, {"sl", 1250}, {"sr", 1251}, {"be", 1251}, {"lt", 1257}, {"lv", 1257},
      {"th", 874}};
  std::map<std::string, bool> shipped;
  // A set in UTF-8 is for texts no code page holds; a narrow text never
  // gets one.
  for (const std::string& f : files)
    if (!PatternFileIsUtf8(HyphenTest::ReadFile(dir + "/" + f)))
      shipped[PatternFileLanguage(f)] = true;
  for (const auto& [language, unused] : shipped) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(codePages.count(language)) << "no paragraph for this language";
    const uint32_t cp = codePages.at(language);
    SetUserAnsiCodePage(1252);
    const std::string utf8 =
        HyphenTest::ReadFile(TestPaths::DataDir() + "/detect/" + language + ".txt");
    ASSERT_FALSE(utf8.empty());
    const std::string raw = Utf8ToCodePage(utf8, cp);
    ASSERT_EQ(raw.find('?'), std::string::npos) << "not all in code page " << cp;
    THyphenBuffer cat(dir, GetACP());
    for (const std::string& f : files) cat.AddFile(f);
    TOneLineText text;
    text.SetText(raw);
    const int32_t best = DetectHyphenation(text, cp, cat, 200);
    ASSERT_GE(best, 0);
    EXPECT_EQ(PatternFileLanguage(cat.FileName(best)), language) << cat.FileName(best);
  }
}

}  // namespace
