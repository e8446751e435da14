#include <filesystem>

#include "app/AppFixture.h"
#include "app/PositionStore.h"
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
  WaitForOpen();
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
    WaitForOpen();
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

// "Chapters" lists a book's contents and goes to the start of the one
// chosen, the one being read checked; a text without contents has it
// disabled.
TEST_F(TAppTest, ChaptersGoToTheChapterChosen) {
  const std::string books = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/";
  fs::copy_file(books + "alice.epub", Dir + "/alice.epub");
  WriteFile("plain.txt", Words(200));
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/plain.txt", 1);
  f.PopupMenu1Popup(nullptr);
  EXPECT_FALSE(f.Chapters1->Enabled);

  f.OpenTextFile(Dir + "/alice.epub", 1);
  f.PopupMenu1Popup(nullptr);
  ASSERT_TRUE(f.Chapters1->Enabled);
  ASSERT_GE(f.Chapters1->Count(), 2);
  EXPECT_TRUE(f.Chapters1->Items(0)->Checked());
  TMenuItem* second = f.Chapters1->Items(1);
  EXPECT_EQ(second->Caption, "Chapter two");
  second->Click();
  const std::string& line = f.Text()->Line();
  EXPECT_EQ(line.compare(size_t(f.ReadingPos() - 1), 17, "In another moment"), 0)
      << line.substr(size_t(f.ReadingPos() - 1), 40);
  f.PopupMenu1Popup(nullptr);
  EXPECT_TRUE(f.Chapters1->Items(1)->Checked());
  EXPECT_FALSE(f.Chapters1->Items(0)->Checked());
}

// A file read in the background leaves the text shown as it is until its
// own text is ready; Escape drops it, and the text, its position and the
// last text stay as they were.
TEST_F(TAppTest, OpeningInTheBackgroundKeepsTheTextUntilReady) {
  const std::string books = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/";
  fs::copy_file(books + "alice.epub", Dir + "/alice.epub");
  WriteFile("plain.txt", Words(300));
  TCorvennaForm& f = Start();
  f.OpenChosenFile(Dir + "/plain.txt");
  WaitForOpen();
  f.SetPosition(42);
  const std::string line = f.Text()->Line();

  f.OpenChosenFile(Dir + "/alice.epub");
  ASSERT_TRUE(f.Opening());
  EXPECT_EQ(f.Text()->Line(), line);
  EXPECT_EQ(f.TextFile(), Dir + "/plain.txt");
  uint16_t escape = VK_ESCAPE;
  f.KeyDown(escape, 0);
  EXPECT_FALSE(f.Opening());
  Host->ProcessPending();
  WaitForOpen();
  EXPECT_EQ(f.Text()->Line(), line);
  EXPECT_EQ(f.ReadingPos(), 42);
  EXPECT_EQ(f.TextFile(), Dir + "/plain.txt");

  f.OpenChosenFile(Dir + "/alice.epub");
  WaitForOpen();
  EXPECT_EQ(f.TextFile(), Dir + "/alice.epub");
  EXPECT_EQ(f.Text()->Line().rfind("CHAPTER I.", 0), 0u);
  // Back to the text left: its position was stored when it was replaced.
  f.OpenChosenFile(Dir + "/plain.txt");
  WaitForOpen();
  EXPECT_EQ(f.ReadingPos(), 42);
}

// The last text is read at start-up as any other file: the window is there
// at once, and Escape leaves it empty, as after a refused open, with the
// last text and its position kept for the next start.
TEST_F(TAppTest, TheLastTextIsReadInTheBackgroundAtStartUp) {
  const std::string books = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/";
  const std::string book = Dir + "/alice.epub";
  fs::copy_file(books + "alice.epub", book);
  WriteFile("pelvance.ini", "[MAIN]\nLastText=" + book + "\n");
  TPositionStore(IniPath()).WritePosition(book, 500);
  const std::string before = ReadFile("pelvance.ini");

  TCorvennaForm& f = StartOpening();
  ASSERT_TRUE(f.Opening());
  EXPECT_EQ(f.TextFile(), "");
  uint16_t escape = VK_ESCAPE;
  f.KeyDown(escape, 0);
  EXPECT_FALSE(f.Opening());
  WaitForOpen();
  EXPECT_EQ(f.TextFile(), "");
  EXPECT_EQ(f.Text()->Line(), "");
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), book);
  EXPECT_EQ(TPositionStore(IniPath()).ReadPosition(book, 1), 500);

  TCorvennaForm& again = Start();
  EXPECT_EQ(again.TextFile(), book);
  EXPECT_EQ(again.ReadingPos(), 500);
}
