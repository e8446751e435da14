#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/AppFixture.h"
#include "app/PositionStore.h"
#include "platform/settings/IniFile.h"

namespace {

class TPositionsTest : public TAppTest {
 protected:
  // Two book names in the test's folder whose designed keys are the same.
  std::pair<std::string, std::string> CollidingBooks() const {
    std::map<std::string, std::string> seen;
    for (int i = 0; i < 100000; ++i) {
      const std::string name = Dir + "/book" + std::to_string(i) + " - vol 1.txt";
      auto [it, added] = seen.emplace(TCorvennaForm::MakePositionKey(name), name);
      if (!added) return {it->second, name};
    }
    ADD_FAILURE() << "no two names share a key";
    return {};
  }
  // Book opened from the Open dialog and read to position 60, and the
  // program started again.
  TCorvennaForm& ReadToSixtyAndRestart(const std::string& Book) {
    std::ofstream(Book) << Words(300);
    TCorvennaForm& f = Start();
    f.OpenChosenFile(Book);
    WaitForOpen();
    f.SetPosition(60);
    Stop();
    return Start();
  }
};

// Two files with one designed key: each keeps its own position, one never
// opened starts at 1, and a file written by an older copy (no paths) still
// reads, without giving the last text's place to the other file.
TEST_F(TPositionsTest, FilesSharingAKeyKeepTheirOwnPositions) {
  const auto [first, second] = CollidingBooks();
  const std::string key = TCorvennaForm::MakePositionKey(first);
  std::ofstream(first) << Words(300);
  std::ofstream(second) << Words(300);

  TCorvennaForm& f = Start();
  f.OpenTextFile(first, 1);
  f.SetPosition(500);
  f.OpenTextFile(second, 1);
  EXPECT_EQ(f.ReadingPos(), 1);  // never opened
  f.SetPosition(700);
  f.OpenTextFile(first, 1);
  EXPECT_EQ(f.ReadingPos(), 500);  // reading the second did not move it
  f.SetPosition(510);
  Stop();
  TIniFile ini(IniPath());
  // The designed entry belongs to the file that had the key first, as
  // older copies read it.
  EXPECT_EQ(ini.ReadInteger("Positions", key, 0), 510);
  EXPECT_EQ(ini.ReadString("Position Files", key, ""), first);
  TCorvennaForm& again = Start();
  EXPECT_EQ(again.TextFile(), first);
  EXPECT_EQ(again.ReadingPos(), 510);
  EXPECT_EQ(again.ReadPosition(second, 1), 700);
  Stop();

  // A file of an older copy: one entry, no path. It is the last text's.
  WriteFile("pelvance.ini",
            "[MAIN]\r\nLastText=" + first + "\r\n[Positions]\r\n" + key + "=900\r\n");
  TCorvennaForm& old = Start();
  EXPECT_EQ(old.ReadingPos(), 900);
  EXPECT_EQ(old.ReadPosition(second, 1), 1);
  old.OpenTextFile(second, 1);
  EXPECT_EQ(old.ReadingPos(), 1);
  old.SetPosition(40);
  old.OpenTextFile(first, 1);
  EXPECT_EQ(old.ReadingPos(), 900);
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadInteger("Positions", key, 0), 900);
  EXPECT_EQ(Start().ReadPosition(second, 1), 40);
}

// What another copy saved while this one ran stays: its positions, and the
// MAIN keys this run did not change. The keys this run changed are its own.
TEST_F(TPositionsTest, ExitKeepsWhatAnotherCopySavedMeanwhile) {
  WriteFile("a.txt", Words(300));
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=300\r\nWidth=409\r\nLastText=" + Dir + "/a.txt\r\n");
  TCorvennaForm& f = Start();
  f.SetPosition(50);
  f.PlaceWindow(f.Left(), f.Top(), 450);
  {
    // The other copy: its own book, a new speed.
    TIniFile other(IniPath());
    other.WriteInteger("MAIN", "Speed", 600);
    other.WriteInteger("Positions", "PTHB", 123);
    other.WriteString("MAIN", "LastText", Dir + "/b.txt");
  }
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 600);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Width", 0), 450);
  EXPECT_EQ(ini.ReadInteger("Positions", "PTHB", 0), 123);
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/a.txt"), 0), 50);
  // This run's text was a.txt all along, so LastText is the other copy's.
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), Dir + "/b.txt");
}

// Any byte a path can hold comes back from the settings file: the text
// reopens and the Open dialog starts in its folder.
TEST_F(TPositionsTest, PathsWithAnyBytesReopen) {
  const std::string folder = Dir + "/ two\nlines ";
  std::filesystem::create_directory(folder);
  const std::string book = folder + "/\"quoted\" %41 \r.txt\t";
  TCorvennaForm& again = ReadToSixtyAndRestart(book);
  EXPECT_EQ(again.TextFile(), book);
  EXPECT_EQ(again.LastDir(), folder + "/");
  EXPECT_EQ(again.ReadingPos(), 60);
}

// A chosen pattern file that cannot be read switches hyphenation off for
// the run but stays the stored choice.
TEST_F(TPositionsTest, AnUnreadablePatternFileStaysChosen) {
  WriteFile("x.tex", "\\patterns{a1b}");
  WriteFile("pelvance.ini", "[MAIN]\r\nHyphenAutoDetection=0\r\n");
  TCorvennaForm& g = Start();
  g.SetReadingText(Words(100), 1);
  std::filesystem::remove(Dir + "/x.tex");  // gone since the catalogue was built
  g.RestoreHyphenFile("x.tex");
  EXPECT_EQ(g.HyphenIndex(), -1);
  EXPECT_EQ(Host->Errors.size(), 1u);
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "HyphenFile", ""), "x.tex");
}

// A settings file past the parse limit still gives the settings at its
// start, and the next save trims it rather than leaving it unwritable.
TEST_F(TPositionsTest, AnOversizedSettingsFileIsReadInPartAndTrimmed) {
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=90\r\n");
  std::filesystem::resize_file(IniPath(), uintmax_t(MaxIniFileSize) + 1);
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.Speed(), 90);
  ASSERT_EQ(Host->Errors.size(), 1u);
  EXPECT_NE(Host->Errors[0].find("too large"), std::string::npos);
  Stop();
  EXPECT_LT(std::filesystem::file_size(IniPath()), uintmax_t(TPositionStore::PruneSize));
  EXPECT_EQ(TIniFile(IniPath()).ReadInteger("MAIN", "Speed", 0), 90);
}

// The encoding chosen for one book is that book's alone, though another
// shares its designed key; neither moves the other's place.
TEST_F(TPositionsTest, AnEncodingBelongsToItsOwnFile) {
  const auto [first, second] = CollidingBooks();
  std::ofstream(first) << Words(300);
  std::ofstream(second) << Words(300);
  TCorvennaForm& f = Start();
  f.OpenTextFile(first, 1);
  f.SetPosition(500);
  f.SetFileEncoding("KOI8-R");
  EXPECT_EQ(f.TextEncoding(), "KOI8-R");
  f.OpenTextFile(second, 1);
  EXPECT_NE(f.TextEncoding(), "KOI8-R");
  EXPECT_TRUE(f.EncodingAuto1->Checked());
  EXPECT_EQ(f.ReadingPos(), 1);
  f.SetPosition(200);
  f.OpenTextFile(first, 1);
  EXPECT_EQ(f.TextEncoding(), "KOI8-R");
  EXPECT_EQ(f.ReadingPos(), 500);
  Stop();
  TCorvennaForm& again = Start();
  EXPECT_EQ(again.ReadFileEncoding(second), "");
  EXPECT_EQ(again.ReadPosition(second, 1), 200);
}

// A path as long as the system allows keeps its place and reopens as the
// last text.
TEST_F(TPositionsTest, LongPathsReopenWhereReadingStopped) {
  std::string folder = Dir;
  while (folder.size() < 3800) folder += "/" + std::string(250, 'd');
  std::filesystem::create_directories(folder);
  const std::string book = folder + "/book.txt";
  TCorvennaForm& again = ReadToSixtyAndRestart(book);
  EXPECT_EQ(again.TextFile(), book);
  EXPECT_EQ(again.ReadingPos(), 60);
  EXPECT_EQ(again.RecentTexts().front(), book);
}

// When the session ends the program, nobody is there to answer a box: a
// save that fails is said once on standard error, and the window still goes.
TEST_F(TPositionsTest, AFailingSaveAtAnUnattendedEndGoesToStandardError) {
  std::filesystem::create_directory(IniPath());
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(10), 1);
  Application().TerminateUnattended();
  testing::internal::CaptureStderr();
  Stop();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Host->Errors.empty());
  const std::string message = "Unable to write to " + IniPath() + "\n";
  EXPECT_EQ(err, message);
  EXPECT_TRUE(Host->Forms.empty());
}

}  // namespace

namespace {

// A library of the host may end the process from inside the message loop
// (Qt does when its X11 connection breaks): the settings are saved whole
// before anything static goes, and the process keeps the exit status.
TEST_F(TPositionsTest, ExitFromInsideTheMessageLoopSavesTheSettings) {
  WriteFile("book.txt", Words(300));
  WriteFile("pelvance.ini", "[MAIN]\r\nJoinLines=0\r\nLastText=" + Dir + "/book.txt\r\n");
  const pid_t child = fork();
  if (child == 0) {
    TCorvennaForm& f = Start();
    f.SetPosition(77);
    uint16_t key = VK_RIGHT;  // 30 characters a minute faster
    f.FormKeyDown(nullptr, key, TShiftState());
    Host->OnIdle = [] {
      std::exit(3);
      return false;
    };
    Application().Run();
    _exit(99);  // not reached: the loop never returns
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 330);
  EXPECT_EQ(ini.ReadString("MAIN", "JoinLines", ""), "0");
  EXPECT_EQ(ini.ReadString("MAIN", "Underline", ""), "1");
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/book.txt"), 0), 77);
}

}  // namespace
