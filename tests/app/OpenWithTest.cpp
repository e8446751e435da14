#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppFixture.h"
#include "app/CommandLine.h"
#include "platform/settings/IniFile.h"

TEST(CommandLine, Parses) {
  const struct {
    std::vector<std::string> Args;
    bool LeaveSingleDash;
    TCommandAction Action;
    const char* FileName;
    const char* Error;
  } rows[] = {
      {{}, false, caRead, "", ""},
      {{"book.txt"}, false, caRead, "book.txt", ""},
      {{"--", "-book.txt"}, false, caRead, "-book.txt", ""},
      {{"-"}, false, caRead, "-", ""},  // a name, not an option
      {{"--help"}, false, caHelp, "", ""},
      {{"a.txt", "--bogus", "-h"}, false, caHelp, "", ""},  // help wins
      {{"--version"}, false, caVersion, "", ""},
      {{"-v", "book.txt"}, false, caVersion, "", ""},
      {{"--bogus"}, false, caBadUsage, "", "unknown option --bogus"},
      {{"--version", "--bogus"}, false, caBadUsage, "", "unknown option --bogus"},
      {{"-platform", "xcb"}, false, caBadUsage, "", "unknown option -platform"},
      {{"a.txt", "b.txt"}, false, caBadUsage, "", "more than one file: b.txt"},
      {{""}, false, caBadUsage, "", "empty file name"},
      {{"--", "--help"}, false, caRead, "--help", ""},
      // Before the toolkit has taken its options: only ours and "--" ones count.
      {{"-platform", "xcb", "a.txt", "b.txt"}, true, caRead, "", ""},
      {{"a.txt", "b.txt"}, true, caBadUsage, "", "more than one file: b.txt"},
      {{"-reverse", "--version"}, true, caVersion, "", ""},
      {{"-style", "fusion", "--bogus"}, true, caBadUsage, "", "unknown option --bogus"},
  };
  for (const auto& r : rows) {
    std::string shown;
    for (const std::string& a : r.Args) shown += "[" + a + "]";
    const TCommandLine line = ParseCommandLine(r.Args, r.LeaveSingleDash);
    EXPECT_EQ(line.Action, r.Action) << shown;
    EXPECT_EQ(line.FileName, r.FileName) << shown;
    EXPECT_EQ(line.Error, r.Error) << shown;
  }
  EXPECT_EQ(CommandLineUsage().rfind("usage: pelvance [FILE]\n", 0), 0u);
}

class TOpenWithTest : public TAppTest {
 protected:
  void TearDown() override {
    StartTextFile.clear();
    TAppTest::TearDown();
  }
  // The settings of a run that read a.txt, stopped at 120.
  void WriteLastRun() {
    WriteFile("a.txt", Words(300));
    WriteFile("b.txt", Words(300));
    WriteFile("pelvance.ini", "[MAIN]\r\nLastText=" + Dir + "/a.txt\r\nLastDir=/elsewhere/\r\n" +
                                  "[Positions]\r\n" +
                                  TCorvennaForm::MakePositionKey(Dir + "/a.txt") + "=120\r\n" +
                                  TCorvennaForm::MakePositionKey(Dir + "/b.txt") + "=77\r\n");
  }
};

// A file named on the command line, relative to the current folder, opens at
// its own stored position in place of the last text, and is the last text of
// this run.
TEST_F(TOpenWithTest, ANamedFileOpensInPlaceOfTheLastText) {
  WriteLastRun();
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
  StartTextFile = "./b.txt";
  TCorvennaForm& f = Start();
  std::filesystem::current_path(saved);
  WaitForOpen();
  EXPECT_TRUE(Host->Errors.empty());
  EXPECT_EQ(f.TextFile(), Dir + "/b.txt");
  EXPECT_EQ(f.ReadingPos(), 77);
  EXPECT_EQ(f.LastDir(), Dir + "/");
  EXPECT_TRUE(f.Paused());
  f.SetPosition(200);
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), Dir + "/b.txt");
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/b.txt"), 0), 200);
  // The last text was never opened, so its position is untouched.
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/a.txt"), 0), 120);
}

// Missing, a folder, or not readable: the error box, then the last text.
TEST_F(TOpenWithTest, ANamedFileThatCannotBeReadIsReported) {
  WriteLastRun();
  mkdir((Dir + "/folder.txt").c_str(), 0755);
  WriteFile("locked.txt", "text");
  chmod((Dir + "/locked.txt").c_str(), 0);
  std::vector<std::string> names = {Dir + "/missing.txt", Dir + "/folder.txt"};
  if (geteuid() != 0) names.push_back(Dir + "/locked.txt");  // root reads anything
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    StartTextFile = name;
    Host->Errors.clear();
    TCorvennaForm& f = Start();
    ASSERT_EQ(Host->Errors.size(), 1u);
    EXPECT_EQ(Host->Errors[0].rfind("Cannot open file \"" + name + "\". ", 0), 0u)
        << Host->Errors[0];
    EXPECT_EQ(f.TextFile(), Dir + "/a.txt");
    EXPECT_EQ(f.ReadingPos(), 120);
    EXPECT_EQ(f.LastDir(), "/elsewhere/");
    Stop();
  }
}

// Dropping files opens the first as "Open text..." would, pausing first; a
// dropped name that is no file is reported and changes nothing.
TEST_F(TOpenWithTest, ADroppedFileOpensTheFirst) {
  WriteLastRun();
  TCorvennaForm& f = Start();
  f.SetPaused(false);
  f.DropFiles({Dir + "/b.txt", Dir + "/a.txt"});
  WaitForOpen();
  EXPECT_EQ(f.TextFile(), Dir + "/b.txt");
  EXPECT_EQ(f.ReadingPos(), 77);
  EXPECT_EQ(f.LastDir(), Dir + "/");
  EXPECT_TRUE(f.Paused());
  EXPECT_FALSE(f.Clock()->Enabled());
  f.DropFiles({Dir + "/missing.txt"});
  EXPECT_EQ(Host->Errors.size(), 1u);
  EXPECT_EQ(f.TextFile(), Dir + "/b.txt");
  EXPECT_EQ(f.ReadingPos(), 77);
}
