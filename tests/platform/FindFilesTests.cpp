/*
 * Checks FindFirst, FindNext and FindClose against a fixture folder that holds plain, hidden and
 * read-only files, a subfolder, links to a folder and to a file, a dangling link and a FIFO.
 * Enumerate gathers the reported entries by name, fails on a duplicate and checks that FindNext
 * keeps failing after the end. Each test gets its own temporary folder, filled in SetUp.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/os/FindFiles.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;

// Every entry FindFirst/FindNext report, by name.
std::map<std::string, TSearchRec> Enumerate(const std::string& Path, int32_t Attr) {
  std::map<std::string, TSearchRec> found;
  TSearchRec f;
  // A return of 0 means an entry was found; any other value ends the search.
  for (int32_t rc = FindFirst(Path, Attr, f); rc == 0; rc = FindNext(f)) {
    EXPECT_EQ(found.count(f.Name), 0u) << f.Name;
    found[f.Name] = f;
  }
  EXPECT_NE(FindNext(f), 0);  // the end stays the end
  FindClose(f);
  return found;
}

class FindFilesTest : public ::testing::Test {
 protected:
  std::string Dir = TestPaths::MakeTempDir();

  void SetUp() override {
    std::ofstream(Dir + "/a.tex") << "12345";
    std::ofstream(Dir + "/B.TXT") << "";
    std::ofstream(Dir + "/.hidden") << "x";
    std::ofstream(Dir + "/locked") << "x";
    // The mode 0444 makes the file read-only, which is reported as faReadOnly.
    chmod((Dir + "/locked").c_str(), 0444);
    fs::create_directory(Dir + "/sub");
    std::ofstream(Dir + "/sub/inner.tex") << "x";
    fs::create_directory_symlink(Dir + "/sub", Dir + "/loop");
    fs::create_symlink(Dir + "/a.tex", Dir + "/alias.tex");
    fs::create_symlink(Dir + "/nowhere", Dir + "/dangling.tex");
    mkfifo((Dir + "/pipe").c_str(), 0644);
  }
};

TEST_F(FindFilesTest, ReportsEveryEntryWithItsAttributes) {
  const auto all = Enumerate(Dir + "/*.*", 0x37);
  // The dangling link is not listed, so it must never be reported.
  const std::map<std::string, int32_t> expected = {
      {".", faDirectory},
      {"..", faDirectory},
      {"a.tex", 0},
      {"B.TXT", 0},
      {".hidden", faHidden},
      {"locked", faReadOnly},
      {"sub", faDirectory},
      {"loop", faDirectory | faSymLink},
      {"alias.tex", faSymLink},
      {"pipe", faSysFile},
  };
  ASSERT_EQ(all.size(), expected.size());
  for (const auto& [name, attr] : expected) {
    ASSERT_EQ(all.count(name), 1u) << name;
    EXPECT_EQ(all.at(name).Attr, attr) << name;
  }
  // The link's size is that of the file it points to.
  EXPECT_EQ(all.at("a.tex").Size, 5);
  EXPECT_EQ(all.at("alias.tex").Size, 5);
  EXPECT_EQ(Enumerate(Dir + "/*", 0x37).size(), expected.size());
}

TEST_F(FindFilesTest, AttributeMaskFiltersFoldersHiddenAndSystemEntries) {
  const struct {
    int32_t Mask;
    size_t Count;
    const char* Absent;
  } rows[] = {
      {faAnyFile, 10, ""},         {0, 4, "sub"},  // plain files only
      {faDirectory, 8, ".hidden"}, {faHidden, 5, "."}, {faReadOnly | faArchive, 4, "pipe"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Mask);
    const auto found = Enumerate(Dir + "/*.*", r.Mask);
    EXPECT_EQ(found.size(), r.Count);
    EXPECT_EQ(found.count(r.Absent), 0u);
  }
}

TEST_F(FindFilesTest, NamePatternsAndMissingFolders) {
  const auto tex = Enumerate(Dir + "/*.TEX", faAnyFile);
  EXPECT_EQ(tex.size(), 2u);  // a.tex and alias.tex; the dangling link is no file
  // Name matching ignores case, so b.txt finds B.TXT and *.TEX finds the .tex names.
  EXPECT_EQ(Enumerate(Dir + "/b.txt", faAnyFile).size(), 1u);

  TSearchRec f;
  EXPECT_NE(FindFirst(Dir + "/none/*.*", faAnyFile, f), 0);
  EXPECT_NE(FindFirst(Dir + "/*.pdf", faAnyFile, f), 0);
  // After a failed FindFirst, FindNext also fails, and FindClose may be called on the record.
  EXPECT_NE(FindNext(f), 0);
  FindClose(f);
  FindClose(f);  // closing twice is harmless
}

}  // namespace
