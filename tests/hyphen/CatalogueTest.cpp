#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "detection/Detection.h"
#include "hyphen/DirScan.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "support/Paths.h"
#include "text/OneLineText.h"

using HyphenTest::Breaks;
namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& Path, const std::string& Text) {
  fs::create_directories(fs::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

std::string Patterns(const std::string& P) {
  return "% test\n\\patterns{\n" + P + "\n}\n";
}

// A program folder with pattern files at several depths, files that must not
// be found, and a link back to itself that a walk must not follow.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserAnsiCodePage(1252);
    Root = TestPaths::MakeTempDir() + "/";
    WriteFile(Root + "en.tex", Patterns("a1b"));
    WriteFile(Root + "sub/X.TEX", Patterns("c1d"));
    WriteFile(Root + "sub/x.tex.bak", Patterns("e1f"));
    WriteFile(Root + "sub/deeper/y.tex", Patterns("a1b"));
    WriteFile(Root + "notes.txt", "not patterns");
    WriteFile(Root + "tex", "no extension");
    fs::create_directory_symlink(Root, Root + "sub/loop");
    ASSERT_EQ(mkfifo((Root + "sub/pipe.tex").c_str(), 0600), 0);
  }
  void TearDown() override { SetUserAnsiCodePage(0); }

  std::vector<std::string> Relative(const std::vector<std::string>& Paths) {
    std::vector<std::string> r;
    for (const auto& p : Paths) r.push_back(p.substr(Root.size()));
    return r;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> V) {
    std::sort(V.begin(), V.end());
    return V;
  }

  std::string Root;
};

TEST_F(CatalogueTest, FindFilesMatchesExtensionsAndSkipsLinks) {
  struct Case {
    std::string Ext;
    uint8_t Options;
    std::vector<std::string> Expected;  // sorted
  };
  const Case cases[] = {
      {"tex", gfSubfolders, {"en.tex", "sub/X.TEX", "sub/deeper/y.tex"}},
      {".TeX", gfSubfolders, {"en.tex", "sub/X.TEX", "sub/deeper/y.tex"}},
      {"tex", 0, {"en.tex"}},
      {"bak", gfSubfolders, {"sub/x.tex.bak"}},
      {"", 0, {"en.tex", "notes.txt", "tex"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ext + " " + std::to_string(c.Options));
    std::vector<std::string> found;
    FindFiles(Root, found, c.Ext, c.Options);
    EXPECT_EQ(Sorted(Relative(found)), c.Expected);
  }
  std::vector<std::string> bare;
  FindFiles(Root, bare, "tex", gfSubfolders | gfBareNames);
  EXPECT_EQ(Sorted(bare), (std::vector<std::string>{"X.TEX", "en.tex", "y.tex"}));
  std::vector<std::string> one;
  FindFilesEx(Root, one, "tex", true, gfSubfolders);
  EXPECT_EQ(one.size(), 1u);
  // Without the trailing separator, or a folder that is not there.
  std::vector<std::string> again, none;
  FindFiles(Root.substr(0, Root.size() - 1), again, "tex", gfSubfolders);
  EXPECT_EQ(again.size(), 3u);
  FindFiles(Root + "missing", none, "tex", gfSubfolders);
  FindFiles("", none, "tex", gfSubfolders);
  EXPECT_TRUE(none.empty());
}

TEST_F(CatalogueTest, WalkIsDepthFirstAndStopsEverywhere) {
  std::vector<std::string> order, folders;
  TWalkFileProc onFile = [&](const std::string& Folder, const std::string& Path, bool&, intptr_t,
                             const TSearchRec& F) {
    EXPECT_EQ(Folder + "/" + F.Name, Path);
    order.push_back(Path.substr(Root.size()));
  };
  TWalkFileProc onFolder = [&](const std::string&, const std::string& Path, bool&, intptr_t User,
                               const TSearchRec& F) {
    EXPECT_EQ(User, 42);
    EXPECT_NE(F.Name, ".");
    EXPECT_NE(F.Name, "..");
    folders.push_back(Path.substr(Root.size()));
    order.push_back(Path.substr(Root.size()) + "/");
  };
  EXPECT_FALSE(WalkFolder(Root, true, 42, onFile, onFolder));
  // The link is reported as a folder but not entered.
  EXPECT_EQ(Sorted(folders), (std::vector<std::string>{"sub", "sub/deeper", "sub/loop"}));
  // Depth first: everything below a folder comes right after the folder itself.
  for (const std::string& f : folders) {
    auto at = std::find(order.begin(), order.end(), f + "/");
    ASSERT_NE(at, order.end());
    auto inside = [&](const std::string& p) { return p.rfind(f + "/", 0) == 0; };
    auto firstOut = std::find_if_not(at, order.end(), inside);
    EXPECT_EQ(std::count_if(firstOut, order.end(), inside), 0) << f;
  }

  // A stop set deep inside ends the walk above it too.
  int files = 0;
  TWalkFileProc stopInDeeper = [&](const std::string& Folder, const std::string&, bool& Stop,
                                   intptr_t, const TSearchRec&) {
    ++files;
    if (Folder.ends_with("deeper")) Stop = true;
  };
  EXPECT_TRUE(WalkFolder(Root, true, 0, stopInDeeper, nullptr));
  int before = files;
  files = 0;
  WalkFolder(
      Root, true, 0, [&](auto&, auto&, bool&, intptr_t, auto&) { ++files; }, nullptr);
  EXPECT_LE(before, files);
  EXPECT_EQ(files, 7);  // en.tex notes.txt tex X.TEX x.tex.bak pipe.tex y.tex
}

TEST_F(CatalogueTest, ExtractFileBaseName) {
  EXPECT_EQ(ExtractFileBaseName("/usr/bin/pelvance"), "pelvance");
  EXPECT_EQ(ExtractFileBaseName("/a/b.tar.gz"), "b.tar");
  EXPECT_EQ(ExtractFileBaseName("dir.x/name"), "name");
  EXPECT_EQ(ExtractFileBaseName("name."), "name");
  EXPECT_EQ(ExtractFileBaseName(""), "");
}

TEST_F(CatalogueTest, LoadsOnFirstUseAndRetriesAfterAFailure) {
  std::vector<std::string> found;
  FindFiles(Root, found, "tex", gfSubfolders);
  THyphenBuffer cat(Root, GetACP());
  for (const auto& p : found) cat.AddFile(p.substr(Root.size()));
  cat.AddFile("gone.tex");
  ASSERT_EQ(cat.Count(), 4);

  const int32_t x = cat.IndexOfFile("SUB/x.tex");
  ASSERT_GE(x, 0);
  EXPECT_EQ(cat.FileName(x), "sub/X.TEX");
  EXPECT_EQ(cat.IndexOfFile("sub/x.tex.bak"), -1);
  EXPECT_EQ(cat.IndexOfFile(""), -1);

  EXPECT_FALSE(cat.Loaded(x));
  TTexHyphens* h = cat.GetHyphens(x);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(cat.Loaded(x));
  EXPECT_EQ(Breaks(*h, "xcdy"), "3");
  EXPECT_EQ(cat.GetHyphens(x), h);
  EXPECT_EQ(cat.GetHyphens(-1), nullptr);
  EXPECT_EQ(cat.GetHyphens(4), nullptr);

  // A file gone since the scan: the error names it, and the entry is tried
  // again next time.
  const int32_t gone = cat.IndexOfFile("gone.tex");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      cat.GetHyphens(gone);
      FAIL() << "no exception";
    } catch (const EFileStreamError& e) {
      EXPECT_NE(e.Message().find(Root + "gone.tex"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(cat.Loaded(gone));
  }
  WriteFile(Root + "gone.tex", Patterns("c1d"));
  ASSERT_NE(cat.GetHyphens(gone), nullptr);
  EXPECT_EQ(Breaks(*cat.GetHyphens(gone), "xcdy"), "3");
}

TEST_F(CatalogueTest, GarbageFilesLoadEmpty) {
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary.push_back(char((i * 7919) % 256));
  WriteFile(Root + "binary.tex", binary);
  WriteFile(Root + "open.tex", "\\patterns{ a1b c1d");
  WriteFile(Root + "empty.tex", "");
  THyphenBuffer cat(Root, GetACP());
  for (const char* f : {"binary.tex", "open.tex", "empty.tex"}) cat.AddFile(f);
  for (int32_t i = 0; i < cat.Count(); ++i) {
    TTexHyphens* h = cat.GetHyphens(i);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(cat.Loaded(i));
    EXPECT_EQ(Breaks(*h, "xabcdy"), "");
  }
}

TEST_F(CatalogueTest, ManyEntriesKeepTheirNamesAcrossGrowth) {
  THyphenBuffer cat(Root, GetACP());
  for (int i = 0; i < 40; ++i) cat.AddFile("f" + std::to_string(i) + ".tex");
  EXPECT_EQ(cat.Count(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(cat.FileName(i), "f" + std::to_string(i) + ".tex");
  EXPECT_EQ(cat.IndexOfFile("F39.TEX"), 39);
  cat.SetCount(10);
  EXPECT_EQ(cat.IndexOfFile("f39.tex"), -1);
  cat.AddFile("new.tex");
  EXPECT_EQ(cat.FileName(10), "new.tex");
  EXPECT_EQ(cat.Item(10).Hyphens, nullptr);  // nothing made before the file is read
  EXPECT_FALSE(cat.Loaded(10));
}

// Scoring a text's opening words against each file of a catalogue.
class DetectionTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    WriteFile(Root + "ab.tex", Patterns("a1b"));
    WriteFile(Root + "cd.tex", Patterns("c1d"));
    WriteFile(Root + "ab2.tex", Patterns("a1b"));
    Cat = std::make_unique<THyphenBuffer>(Root, GetACP());
    for (const char* f : {"ab.tex", "cd.tex", "ab2.tex"}) Cat->AddFile(f);
  }
  int32_t Detect(const std::string& Raw, int32_t MaxSteps) {
    TOneLineText text;
    text.SetText(Raw);
    return DetectHyphenation(text, GetACP(), *Cat, MaxSteps);
  }
  // Every file scored on the walk of the text, the most points winning.
  int32_t LiteralDetect(const std::string& Raw, int32_t MaxSteps) {
    TOneLineText text;
    text.SetText(Raw);
    int32_t best = -1, bestScore = 0;
    for (int32_t k = 0; k < Cat->Count(); ++k) {
      int32_t pos = 1, steps = 0, score = 0, points, consumed;
      do {
        CountWordHyphens(text, pos, *Cat->GetHyphens(k), points, consumed);
        pos += consumed;
        score += points;
        ++steps;
      } while (consumed != 0 && steps < MaxSteps);
      if (score > bestScore) {
        bestScore = score;
        best = k;
      }
    }
    return best;
  }
  std::unique_ptr<THyphenBuffer> Cat;
};

// No file name carries a language the text could be in, so every file is a
// candidate and the choice is the plain score, even where the text's
// language is clear.
TEST_F(DetectionTest, WithoutNamedFilesTheMostPointsWin) {
  struct Case {
    const char* Text;
    int32_t MaxSteps;
    int32_t Expected;
  };
  const Case cases[] = {
      {"xcdy xaby xcdy", 200, 1},
      {"xaby", 200, 0},          // tie with ab2.tex: the first entry wins
      {"hello world", 200, -1},  // no points anywhere
      {"", 200, -1},
      {"xcdy xaby xaby", 1, 1},  // one step: the first word only
      {"xcdy xaby xaby", 3, 0},  // word, separator, word: a tie
      {"xcdy xaby xaby", 0, 1},  // the first step is always taken
      {"--xcdy\r\n\r\nxaby-xaby", 200, 0},
      {"the xcdy of the xaby and xcdy", 200, 1},  // English, but no English file
      {"xaby the of and to in", 4, 0},            // the words past the steps do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " / " + std::to_string(c.MaxSteps));
    EXPECT_EQ(LiteralDetect(c.Text, c.MaxSteps), c.Expected);
    EXPECT_EQ(Detect(c.Text, c.MaxSteps), c.Expected);
  }
}

TEST_F(DetectionTest, StepsTakeASeparatorRunOrAWord) {
  TOneLineText text;
  text.SetText(" -xaby\r\nxcdy-");  // normalised: "-xaby" CR LF "xcdy-"
  TTexHyphens& ab = *Cat->GetHyphens(0);
  struct Step {
    int32_t Pos, Points, Consumed;
  };
  const Step steps[] = {{1, 0, 1}, {2, 1, 4}, {6, 0, 2}, {8, 0, 4}, {12, 0, 1}, {13, 0, 0}};
  for (const Step& s : steps) {
    int32_t points = -1, consumed = -1;
    CountWordHyphens(text, s.Pos, ab, points, consumed);
    EXPECT_EQ(points, s.Points) << s.Pos;
    EXPECT_EQ(consumed, s.Consumed) << s.Pos;
  }
}

TEST_F(DetectionTest, AnUnreadableFileIsSkippedAndReportedOnce) {
  Cat->AddFile("later.tex");
  std::vector<std::string> reports;
  Cat->OnLoadError = [&](const std::exception& E) { reports.push_back(E.what()); };
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Detect("xabcdy", 200), 0);
    EXPECT_FALSE(Cat->Loaded(3));
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(Root + "later.tex"), std::string::npos) << reports[0];
  // An explicit use still tries the file and raises.
  EXPECT_THROW(Cat->GetHyphens(3), EFileStreamError);
  WriteFile(Root + "later.tex", Patterns("a1b c1d"));
  EXPECT_EQ(Detect("xabcdy", 200), 3);
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
