#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppFixture.h"
#include "platform/settings/IniFile.h"
#include "support/AsNobody.h"

TEST_F(TAppTest, SettingsRoundTrip) {
  WriteFile("book.txt", Words(300));
  WriteFile("pelvance.ini",
            "[MAIN]\r\nSpeed=420\r\nLeft=-20\r\nTop=3000\r\nWidth=500\r\n"
            "FontName=Liberation Sans\r\nFontSize=14\r\nFontStyle=xBOLDx italic\r\n"
            "FontCodePage=300\r\nLastDir=" +
                Dir + "/\r\nOnTop=2\r\nUnderline=0\r\nJoinLines=0\r\nLastText=" + Dir +
                "/book.txt\r\nLastPos=77\r\nHyphenAutoDetection=0\r\nHyphenFile=\r\n");
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.Speed(), 420);
  EXPECT_EQ(f.Left(), -20);       // the strip's drag zone is still on the screen
  EXPECT_EQ(f.Top(), 1080 - 16);  // moved up so that it is again
  EXPECT_EQ(f.Width(), 500);
  EXPECT_EQ(f.Font.Name(), "Liberation Sans");
  EXPECT_EQ(f.Font.Size(), 14);
  EXPECT_EQ(f.UnderlineThickness(), 2);
  EXPECT_TRUE(f.Font.Style().Contains(fsBold));
  EXPECT_TRUE(f.Font.Style().Contains(fsItalic));
  EXPECT_EQ(f.Font.Charset(), 44);  // the low 8 bits of 300
  EXPECT_EQ(f.LastDir(), Dir + "/");
  EXPECT_TRUE(f.GetOnTop());
  EXPECT_FALSE(f.Underline());
  EXPECT_FALSE(f.JoinLines());
  EXPECT_FALSE(f.AutoDetectonOpen1->Checked());
  EXPECT_EQ(f.TextFile(), Dir + "/book.txt");
  EXPECT_EQ(f.ReadingPos(), 77);  // no entry in "Positions": LastPos
  EXPECT_EQ(f.TrailPercent(), 100);
  f.SetPosition(123);
  const TFontStyles style = f.Font.Style();
  Stop();

  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 420);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Left", 0), -20);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Width", 0), 500);
  // Written with the style text's trailing space (reading trims it).
  EXPECT_NE(ReadFile("pelvance.ini").find("FontStyle=Bold Italic \r\n"), std::string::npos);
  EXPECT_EQ(ini.ReadInteger("MAIN", "FontCodePage", 0), 44);
  EXPECT_EQ(ini.ReadString("MAIN", "OnTop", ""), "1");
  EXPECT_EQ(ini.ReadString("MAIN", "Underline", ""), "0");
  EXPECT_EQ(ini.ReadString("MAIN", "JoinLines", ""), "0");
  EXPECT_EQ(ini.ReadString("MAIN", "HyphenAutoDetection", ""), "0");
  EXPECT_EQ(ini.ReadInteger("MAIN", "LastPos", 0), 77);  // never written, kept
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/book.txt"), 0),
            123);

  // The next start opens the file where reading stopped.
  TCorvennaForm& again = Start();
  EXPECT_EQ(again.ReadingPos(), 123);
  EXPECT_EQ(again.Font.Style(), style);
}

TEST_F(TAppTest, MalformedValuesGiveDefaults) {
  WriteFile("pelvance.ini",
            "[MAIN]\r\nSpeed=abc\r\nWidth=0x12C\r\nFontCodePage=204\r\nUnderline=yes\r\n"
            "LastText=" +
                Dir + "/gone.txt\r\n");
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.Speed(), 300);
  EXPECT_EQ(f.Width(), 300);  // hexadecimal
  EXPECT_EQ(f.Font.Charset(), RUSSIAN_CHARSET);
  EXPECT_TRUE(f.Underline());
  // The last file is gone: no text, no file, the hint in the title.
  EXPECT_EQ(f.Text()->Length(), 0);
  EXPECT_EQ(f.TextFile(), "");
  EXPECT_NE(f.Title().find("Right click for the menu"), std::string::npos);
  EXPECT_TRUE(Host->Errors.empty());
}

// Values a hand-edited file can hold that would make the window unusable.
TEST_F(TAppTest, AbsurdFontSizesAndWidthsAreKeptUsable) {
  struct {
    const char* Size;
    int32_t Expected;
    const char* Width;
  } rows[] = {{"0", 1, "2"}, {"-12", 1, "0"}, {"5000", 200, "-40"}};
  for (const auto& r : rows) {
    WriteFile("pelvance.ini",
              std::string("[MAIN]\r\nFontSize=") + r.Size + "\r\nWidth=" + r.Width + "\r\n");
    TCorvennaForm& f = Start();
    EXPECT_EQ(f.Font.Size(), r.Expected) << r.Size;
    EXPECT_EQ(f.ClientWidth(), f.MinClientWidth()) << r.Size;
    EXPECT_GT(f.ClientWidth(), 2 * f.StatusHeight()) << r.Size;
    EXPECT_GE(f.LineWidth(), 1);
    EXPECT_GE(f.UnderlineThickness(), 1);
    f.SetReadingText(Words(30), 1);
    f.ScrollStep(3);
    Paint();
    EXPECT_TRUE(Host->Errors.empty()) << r.Size;
    Stop();
  }
}

TEST_F(TAppTest, UnwritableSettingsAreReportedAndTheProgramStillEnds) {
  // The settings path is a folder: nothing can be written there.
  std::filesystem::create_directory(IniPath());
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(10), 1);
  Stop();
  ASSERT_EQ(Host->Errors.size(), 1u);
  EXPECT_EQ(Host->Errors[0], "Unable to write to " + IniPath());
  EXPECT_TRUE(Host->Forms.empty());
}

// Exit stores the reading position and every setting in one replace of
// the file: the folder sees a single file renamed to the settings file.
TEST_F(TAppTest, ExitWritesThePositionAndTheSettingsInOneReplace) {
  WriteFile("book.txt", Words(300));
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=90\r\nLastText=" + Dir + "/book.txt\r\n");
  TCorvennaForm& f = Start();
  f.SetPosition(40);
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(fd, Dir.c_str(), IN_MOVED_TO), 0);
  Stop();
  int renames = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      renames += e->len > 0 && std::string(e->name) == "pelvance.ini";
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  EXPECT_EQ(renames, 1);
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/book.txt"), 0), 40);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 90);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Width", 0), 409);
}

TEST_F(TAppTest, ReadOnlyFolderLeavesTheOldSettingsIntact) {
  if (RanAsNobody()) return;
  const std::string old = "[MAIN]\r\nSpeed=90\r\n";
  WriteFile("pelvance.ini", old);
  Start();
  chmod(Dir.c_str(), 0555);
  Stop();
  chmod(Dir.c_str(), 0755);
  ASSERT_FALSE(Host->Errors.empty());
  EXPECT_EQ(ReadFile("pelvance.ini"), old);
}

TEST(PositionKeyTest, FoldsAsciiCaseAndHashesUnsigned) {
  struct {
    std::string Name, Key;
  } rows[] = {
      {"abc", "PTHBIJIDGFA"},
      {"ABC", "PTHBIJIDGFA"},
      {"", "PTHA"},
      {"a", "PTHGF"},
      {"\xe9", "PTHCDD"},                        // accented letters are not folded
      {"/home/user/book.txt", "PTHEBDDAAAHGE"},  // 4133000764: above 2^31, no sign
  };
  for (const auto& r : rows) EXPECT_EQ(TCorvennaForm::MakePositionKey(r.Name), r.Key) << r.Name;
}

TEST_F(TAppTest, PositionsAreKeptPerExactPath) {
  WriteFile("a.txt", Words(300));
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/a.txt", 1);
  f.SetPosition(500);
  // Pasting stores the file's position; the pasted text adds no entry.
  Host->ClipboardUtf8 = "pasted words";
  f.Pastetext1Click(nullptr);
  EXPECT_EQ(f.TextFile(), "");
  EXPECT_EQ(f.ReadPosition(Dir + "/a.txt", 1), 500);
  // Another file on this system, though the designed key is the same.
  EXPECT_EQ(f.ReadPosition(Dir + "/A.TXT", 1), 1);
  Stop();
  EXPECT_EQ(ReadFile("pelvance.ini").find("pasted"), std::string::npos);
  // Exit with pasted text leaves LastText as it was: never set here.
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "LastText", "<absent>"), "<absent>");
}
