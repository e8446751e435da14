#include <filesystem>

#include "app/AppFixture.h"
#include "platform/settings/IniFile.h"

namespace fs = std::filesystem;

// A book opens as its text under its own name; a file that is no text gives
// the error box naming it, and the book stays open and stays the last text.
TEST_F(TAppTest, BooksOpenAsTheirTextAndOtherFilesAreRefused) {
  const std::string books = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/";
  fs::copy_file(books + "alice.epub", Dir + "/alice.epub");
  WriteFile("paper.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n");
  fs::copy_file("/bin/true", Dir + "/program");

  TCorvennaForm& f = Start();
  Host->AnswerOpen(Dir + "/alice.epub");
  f.Opentext1Click(nullptr);
  ASSERT_TRUE(Host->Errors.empty());
  EXPECT_EQ(f.TextFile(), Dir + "/alice.epub");
  EXPECT_EQ(f.Text()->Line().rfind("CHAPTER I. Down the Rabbit-Hole\nAlice was beginning", 0), 0u)
      << f.Text()->Line().substr(0, 80);
  EXPECT_NE(f.Title().find(" - alice.epub"), std::string::npos);
  f.SetPosition(100);
  const std::string line = f.Text()->Line();

  const struct {
    const char* Name;
    const char* Message;
  } refused[] = {
      {"paper.pdf",
       "paper.pdf is a damaged PDF file that Pelvance cannot read (it cannot be opened)"},
      {"program",
       "program is not a text or book file that Pelvance can read (it looks like a program)"},
  };
  for (const auto& r : refused) {
    Host->Errors.clear();
    Host->AnswerOpen(Dir + "/" + r.Name);
    f.Opentext1->Click();
    ASSERT_EQ(Host->Errors.size(), 1u) << r.Name;
    EXPECT_EQ(Host->Errors[0], r.Message);
    EXPECT_EQ(f.TextFile(), Dir + "/alice.epub");
    EXPECT_EQ(f.Text()->Line(), line);
    EXPECT_EQ(f.ReadingPos(), 100);
    // The refused files remember no position.
    EXPECT_EQ(f.ReadPosition(Dir + "/" + r.Name, -1), -1);
  }
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), Dir + "/alice.epub");
}
