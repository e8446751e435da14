#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "platform/settings/IniFile.h"
#include "support/AsNobody.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}

ino_t Inode(const std::string& Path) {
  struct stat st {};
  stat(Path.c_str(), &st);
  return st.st_ino;
}

class IniFileTest : public ::testing::Test {
 protected:
  std::string Dir = TestPaths::MakeTempDir();
  std::string Path = Dir + "/Pelvance.ini";

  // Runs a write that must fail, and checks the message and that nothing
  // in the folder changed.
  void ExpectWriteFails(TIniFile& Ini, const std::string& Value) {
    const std::string before = fs::exists(Ini.FileName()) ? Slurp(Ini.FileName()) : "";
    try {
      Ini.WriteString("MAIN", "Key", Value);
      FAIL() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + Ini.FileName());
    }
    if (fs::exists(Ini.FileName())) {
      EXPECT_EQ(Slurp(Ini.FileName()), before);
    }
  }

  // The save lock's file beside the settings file is not counted: it
  // stays, as every copy of the program uses it.
  size_t EntriesInDir() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(Dir))
      n += e.path().filename().string() != "." + fs::path(Path).filename().string() + ".lock";
    return n;
  }
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo) {
  Spit(Path,
       "; settings\r\n"
       "  [ Main ] trailing\r\n"
       "  Speed  =   450  \r\n"
       "Quoted=\"a b \"\r\n"
       "Single='x'\r\n"
       "Mixed=\"x'\r\n"
       "Lone=\"\r\n"
       "Empty=\r\n"
       "NoValue\r\n"
       "Eq=a=b\r\n"
       "Dup=first\r\n"
       "dup=second\r\n"
       ";Commented=1\r\n"
       "[Open\n"
       "Unix=lf\n"
       "Mac=cr\r"
       "[main]\r\n"
       "Later=ignored\r\n"
       "[Other]\r\n"
       "Speed=9\r\n");
  TIniFile ini(Path);
  const struct {
    const char* Section;
    const char* Key;
    const char* Default;
    const char* Expected;
  } rows[] = {
      {"MAIN", "speed", "d", "450"},
      {" main ", " SPEED ", "d", "450"},
      {"Main", "Quoted", "d", "a b "},
      {"Main", "Single", "d", "x"},
      {"Main", "Mixed", "d", "\"x'"},
      {"Main", "Lone", "d", "\""},
      {"Main", "Empty", "d", ""},
      {"Main", "NoValue", "d", "d"},
      {"Main", "Eq", "d", "a=b"},
      {"Main", "DUP", "d", "first"},
      {"Main", ";Commented", "d", "1"},
      {"Main", "[Open", "d", "d"},
      {"Main", "Unix", "d", "lf"},
      {"Main", "Mac", "d", "cr"},
      {"Main", "Later", "d", "d"},
      {"Other", "Speed", "d", "9"},
      {"Main", "", "d", "d"},
      {"Missing", "Speed", "'quoted default'  ", "quoted default"},
      {"Main", "Missing", "keep ", "keep"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ini.ReadString(r.Section, r.Key, r.Default), r.Expected) << r.Section << "/" << r.Key;
}

TEST_F(IniFileTest, LongValuesAreCutAt2047Characters) {
  Spit(Path, "[A]\r\nLong=" + std::string(3000, 'v') + "\r\n");
  EXPECT_EQ(TIniFile(Path).ReadString("A", "Long", ""), std::string(2047, 'v'));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadString("MAIN", "FontName", "Times New Roman"), "Times New Roman");
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 300), 300);
  EXPECT_TRUE(ini.ReadBool("MAIN", "Underline", true));
  EXPECT_FALSE(fs::exists(Path));
  // A folder in place of the file reads as missing too.
  fs::create_directory(Path);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 300), 300);
}

TEST(StrToIntDef, FollowsTheIntegerRules) {
  const std::pair<const char*, int32_t> rows[] = {
      {"300", 300},
      {"  -17", -17},
      {"+5", 5},
      {"0x12C", 300},
      {"0X12c", 300},
      {"$FF", 255},
      {"x1A", 26},
      {"-$10", -16},
      {"-0x10", -16},
      {"0xFFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$100000000", 99},
      {"2147483647", INT32_MAX},
      {"2147483648", 99},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 99},
      {"-$80000000", INT32_MIN},
      {"-$80000001", 99},
      {"00000000000000000012", 12},
      {"99999999999999999999", 99},
      {"", 99},
      {" ", 99},
      {"-", 99},
      {"$", 99},
      {"0x", 99},
      {"12 ", 99},
      {"\t12", 99},
      {"1e3", 99},
      {"abc", 99},
      {"true", 99},
      {"0", 0},
      {"-0", 0},
      {"12a", 99},
      {"$fg", 99},
      {"+-1", 99},
  };
  for (auto [text, expected] : rows)
    EXPECT_EQ(StrToIntDef(text, 99), expected) << '"' << text << '"';
}

TEST_F(IniFileTest, IntegersAndBooleansReadThroughStrings) {
  Spit(Path,
       "[MAIN]\r\nSpeed=0x12C\r\nLeft=\"-40\"\r\nTop=12 px\r\nTwo=2\r\nZero=0x0\r\n"
       "Word=true\r\nNothing=\r\n");
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 1), 300);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Left", 1), -40);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Top", 1), 1);
  const std::tuple<const char*, bool, bool> bools[] = {
      {"Two", false, true},   {"Zero", true, false},   {"Word", true, true},
      {"Word", false, false}, {"Nothing", true, true}, {"Missing", false, false},
  };
  for (auto [key, def, expected] : bools)
    EXPECT_EQ(ini.ReadBool("MAIN", key, def), expected) << key;
}

TEST_F(IniFileTest, WritesSpliceIntoTheOriginalLines) {
  Spit(Path,
       "; my settings\r\n"
       "[MAIN]\r\n"
       "speed = 300\r\n"
       "; keep this\r\n"
       "Left=1\r\n"
       "\r\n"
       "[Positions]\n"
       "/a.txt=5\n"
       "\n"
       "# trailer");
  TIniFile ini(Path);
  ini.WriteInteger("Main", "SPEED", 450);          // in place, spelling kept
  ini.WriteString("MAIN", "FontName", "  Arial");  // after the section's last key
  ini.WriteBool("positions", "/b.txt", true);      // the last line gets a line end
  ini.WriteString("New", "Key", "");               // a new section at the end
  EXPECT_EQ(Slurp(Path),
            "; my settings\r\n"
            "[MAIN]\r\n"
            "speed=450\r\n"
            "; keep this\r\n"
            "Left=1\r\n"
            "FontName=Arial\r\n"
            "\r\n"
            "[Positions]\n"
            "/a.txt=5\n"
            "\n"
            "# trailer\r\n"
            "/b.txt=1\r\n"
            "[New]\r\n"
            "Key=\r\n");
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 450);
  EXPECT_EQ(ini.ReadString("MAIN", "FontName", ""), "Arial");
  EXPECT_TRUE(ini.ReadBool("Positions", "/b.txt", false));
}

// Deleting a key takes out its lines (duplicates too) and nothing else;
// the keys after it are still found and a new key goes after the last one.
TEST_F(IniFileTest, DeletingAKeyTakesOutItsLinesOnly) {
  Spit(Path,
       "[MAIN]\r\n"
       "Speed=1\r\n"
       "[Encodings]\r\n"
       "; a comment\r\n"
       "PTHA=KOI8-R\r\n"
       "pthb=UTF-8\r\n"
       "PTHA=IBM866\r\n"
       "PTHC=windows-1251");
  TIniFile ini(Path);
  const ino_t before = Inode(Path);
  ini.DeleteKey("Encodings", "PTHX");  // not there: nothing is written
  ini.DeleteKey("Nowhere", "PTHA");
  EXPECT_EQ(Inode(Path), before);
  ini.DeleteKey("encodings", "ptha");
  EXPECT_EQ(Slurp(Path),
            "[MAIN]\r\nSpeed=1\r\n[Encodings]\r\n; a comment\r\npthb=UTF-8\r\n"
            "PTHC=windows-1251");
  EXPECT_EQ(ini.ReadString("Encodings", "PTHA", "auto"), "auto");
  EXPECT_EQ(ini.ReadString("Encodings", "PTHB", ""), "UTF-8");
  EXPECT_EQ(ini.ReadString("Encodings", "PTHC", ""), "windows-1251");
  ini.DeleteKey("Encodings", "PTHC");  // the last line, without a line end
  ini.WriteString("Encodings", "PTHD", "KOI8-U");
  EXPECT_EQ(Slurp(Path),
            "[MAIN]\r\nSpeed=1\r\n[Encodings]\r\n; a comment\r\npthb=UTF-8\r\n"
            "PTHD=KOI8-U\r\n");
  {
    TIniUpdate update(Path);  // inside an update, written with it
    ini.DeleteKey("Encodings", "PTHB");
    EXPECT_EQ(ini.ReadString("Encodings", "PTHB", "gone"), "gone");
    update.Commit();
  }
  EXPECT_EQ(Slurp(Path), "[MAIN]\r\nSpeed=1\r\n[Encodings]\r\n; a comment\r\nPTHD=KOI8-U\r\n");
}

TEST_F(IniFileTest, ByteOrderMarkIsKept) {
  Spit(Path, "\xEF\xBB\xBF[MAIN]\r\nSpeed=1\r\n");
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 1);
  ini.WriteInteger("MAIN", "Speed", 2);
  EXPECT_EQ(Slurp(Path), "\xEF\xBB\xBF[MAIN]\r\nSpeed=2\r\n");
}

TEST_F(IniFileTest, FirstWriteCreatesTheFile) {
  TIniFile ini(Path);
  ini.WriteString("App1", "key1", "string1");
  ini.WriteString("App1", "key2", "string2");
  ini.WriteString("App2", "key4", "string4");
  ini.WriteString("App3", "key5", "string5");
  EXPECT_EQ(Slurp(Path),
            "[App1]\r\nkey1=string1\r\nkey2=string2\r\n[App2]\r\nkey4=string4\r\n"
            "[App3]\r\nkey5=string5\r\n");
  struct stat st {};
  ASSERT_EQ(stat(Path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(IniFileTest, UnchangedValueLeavesTheFileAlone) {
  Spit(Path, "[MAIN]\nSpeed =  300 \n");
  chmod(Path.c_str(), 0640);
  TIniFile ini(Path);
  const ino_t before = Inode(Path);
  ini.WriteInteger("MAIN", "Speed", 300);
  EXPECT_EQ(Inode(Path), before);
  EXPECT_EQ(Slurp(Path), "[MAIN]\nSpeed =  300 \n");
  ini.WriteInteger("MAIN", "Speed", 301);
  EXPECT_NE(Inode(Path), before);  // replaced as a whole, never rewritten in place
  struct stat st {};
  stat(Path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesInDir(), 1u);  // no temporary file left behind
}

TEST_F(IniFileTest, FilePathsAsKeysRoundTrip) {
  TIniFile ini(Path);
  ini.WriteString("MAIN", "Speed", "300");
  // A line break would otherwise forge a section and a key of its own.
  const std::string forged = "/books/a\n[MAIN]\nSpeed=1.txt";
  // "=" in a name: the entry is found again and replaced, not added on every save.
  const std::string equals = "/books/x=y.txt";
  for (int32_t pos : {77, 78}) {
    ini.WriteInteger("Positions", forged, pos);
    ini.WriteInteger("Positions", equals, pos + 100);
  }
  ini.WriteString("MAIN", "LastText", "x\r\nSpeed=5");
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 300);
  EXPECT_EQ(ini.ReadInteger("Positions", forged, 0), 78);
  EXPECT_EQ(ini.ReadInteger("Positions", equals, 0), 178);
  EXPECT_EQ(ini.ReadInteger("Positions", "/books/x", 0), 0);
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), "x  Speed=5");
  EXPECT_EQ(Slurp(Path),
            "[MAIN]\r\nSpeed=300\r\nLastText=x  Speed=5\r\n[Positions]\r\n"
            "/books/a [MAIN] Speed=1.txt=78\r\n/books/x=y.txt=178\r\n");
}

TEST_F(IniFileTest, LinkToTheFileStaysALink) {
  const std::string real = Dir + "/real.ini";
  Spit(real, "[MAIN]\r\n");
  fs::create_symlink(real, Path);
  TIniFile(Path).WriteInteger("MAIN", "Speed", 5);
  EXPECT_TRUE(fs::is_symlink(Path));
  EXPECT_EQ(Slurp(real), "[MAIN]\r\nSpeed=5\r\n");
}

TEST_F(IniFileTest, FailedWritesRaiseAndKeepTheOldFile) {
  // A folder that is a file, a folder that does not exist, a file system
  // that refuses new files: these stop even a privileged user.
  Spit(Dir + "/plain", "x");
  for (const std::string& bad : {Dir + "/plain/Pelvance.ini", Dir + "/none/Pelvance.ini",
                                 std::string("/proc/Pelvance.ini")}) {
    TIniFile ini(bad);
    ExpectWriteFails(ini, "1");
  }
  // A read-only file stays as it is.
  Spit(Path, "[MAIN]\r\nKey=old\r\n");
  chmod(Path.c_str(), 0444);
  TIniFile ini(Path);
  ExpectWriteFails(ini, "new");
  chmod(Path.c_str(), 0644);
  EXPECT_EQ(EntriesInDir(), 2u);
}

TEST_F(IniFileTest, DiskFullLeavesTheOldFileAndNoTemporaryFile) {
  Spit(Path, "[MAIN]\r\nKey=old\r\n");
  // A file-size limit makes the temporary file's write fail the way a full
  // disk does, for any user.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TIniFile ini(Path);
  ExpectWriteFails(ini, std::string(5000, 'n'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(Slurp(Path), "[MAIN]\r\nKey=old\r\n");
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileTest, ReadOnlyFolderFailsForOrdinaryUsers) {
  if (RanAsNobody()) return;
  Spit(Path, "[MAIN]\r\nKey=old\r\n");
  chmod(Dir.c_str(), 0555);
  TIniFile ini(Path);
  ExpectWriteFails(ini, "new");
  chmod(Dir.c_str(), 0755);
  EXPECT_EQ(EntriesInDir(), 1u);
}

// The parsed file is reused only while the file on disk is the same one:
// each way another program can change it is seen at the next read, also a
// rewrite of the same size that keeps the modification time.
TEST_F(IniFileTest, ChangesOnDiskAreSeenAtTheNextRead) {
  TIniFile ini(Path);
  auto keepingTime = [&](const std::string& Data) {
    struct stat st {};
    stat(Path.c_str(), &st);
    Spit(Path, Data);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, Path.c_str(), times, 0);
  };
  const struct {
    const char* What;
    std::function<void()> Change;
    int32_t Expected;
  } rows[] = {
      // Written well before it is read, so the cache trusts what it read.
      {"created",
       [&] {
         Spit(Path, "[MAIN]\r\nSpeed=100\r\n");
         struct timespec old[2] = {};
         clock_gettime(CLOCK_REALTIME, &old[0]);
         old[0].tv_sec -= 60;
         old[1] = old[0];
         utimensat(AT_FDCWD, Path.c_str(), old, 0);
       },
       100},
      {"same size and time", [&] { keepingTime("[MAIN]\r\nSpeed=200\r\n"); }, 200},
      {"longer", [&] { Spit(Path, "[MAIN]\r\nSpeed=3000\r\n"); }, 3000},
      {"replaced",
       [&] {
         Spit(Dir + "/new", "[MAIN]\r\nSpeed=4000\r\n");
         fs::rename(Dir + "/new", Path);
       },
       4000},
      {"removed", [&] { fs::remove(Path); }, -1},
      {"back again", [&] { Spit(Path, "[MAIN]\r\nSpeed=5\r\n"); }, 5},
  };
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", -1), -1);
  for (const auto& r : rows) {
    r.Change();
    EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", -1), r.Expected) << r.What;
    EXPECT_EQ(TIniFile(Path).ReadInteger("MAIN", "Speed", -1), r.Expected) << r.What;
  }
}

// An update puts all its keys on disk in one replace: nothing reaches the
// file before Commit, reads see the collected values, and an update inside
// it waits for the outer one.
TEST_F(IniFileTest, AnUpdateWritesAllItsKeysAtOnce) {
  Spit(Path, "[MAIN]\r\nSpeed=1\r\n");
  const ino_t before = Inode(Path);
  {
    TIniUpdate update(Path);
    TIniFile ini(Path);
    ini.WriteInteger("Positions", "PTHB", 5);
    {
      TIniUpdate inner(Path);
      ini.WriteInteger("MAIN", "Speed", 2);
      inner.Commit();
    }
    ini.WriteString("MAIN", "FontName", "Arial");
    ini.WriteInteger("Positions", "pthb", 6);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 2);
    EXPECT_EQ(TIniFile(Path).ReadInteger("Positions", "PTHB", 0), 6);
    EXPECT_EQ(Inode(Path), before);
    EXPECT_EQ(Slurp(Path), "[MAIN]\r\nSpeed=1\r\n");
    update.Commit();
  }
  EXPECT_NE(Inode(Path), before);
  EXPECT_EQ(Slurp(Path), "[MAIN]\r\nSpeed=2\r\nFontName=Arial\r\n[Positions]\r\nPTHB=6\r\n");
  EXPECT_EQ(EntriesInDir(), 1u);

  // Values that are already there: the file is not touched.
  const ino_t written = Inode(Path);
  {
    TIniUpdate update(Path);
    TIniFile(Path).WriteInteger("MAIN", "Speed", 2);
    update.Commit();
  }
  EXPECT_EQ(Inode(Path), written);

  // Left by an exception before Commit: nothing of it is written, and
  // reads after it see the file, not the discarded values.
  try {
    TIniUpdate update(Path);
    TIniFile(Path).WriteInteger("MAIN", "Speed", 3);
    throw std::runtime_error("on the way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(TIniFile(Path).ReadInteger("MAIN", "Speed", 0), 2);
  EXPECT_EQ(Inode(Path), written);
  // An inner update left so takes the outer one's writes with it.
  {
    TIniUpdate update(Path);
    TIniFile(Path).WriteInteger("MAIN", "Speed", 4);
    try {
      TIniUpdate inner(Path);
      TIniFile(Path).WriteInteger("MAIN", "Top", 4);
      throw std::runtime_error("on the way");
    } catch (const std::runtime_error&) {
    }
    update.Commit();
  }
  EXPECT_EQ(Inode(Path), written);
  EXPECT_EQ(TIniFile(Path).ReadInteger("MAIN", "Speed", 0), 2);
}

TEST_F(IniFileTest, AFailedUpdateWritesNoKeyAndKeepsTheOldFile) {
  const std::string old = "[MAIN]\r\nSpeed=1\r\n";
  Spit(Path, old);
  chmod(Path.c_str(), 0444);
  {
    TIniUpdate update(Path);
    TIniFile ini(Path);
    ini.WriteInteger("Positions", "PTHB", 5);
    ini.WriteInteger("MAIN", "Speed", 2);
    try {
      update.Commit();
      FAIL() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + Path);
    }
  }
  chmod(Path.c_str(), 0644);
  EXPECT_EQ(Slurp(Path), old);
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 1);
  EXPECT_EQ(ini.ReadInteger("Positions", "PTHB", 0), 0);
  EXPECT_EQ(EntriesInDir(), 1u);
}

// Temporary files whose writers are gone (no lock held on them) go at the
// next save, even one that changes nothing, whatever process number they
// carry; a file still locked by its writer, a fresh one and everything else
// in the folder stay.
TEST_F(IniFileTest, StaleTemporaryFilesGoAtTheNextSave) {
  const std::string ours = Dir + "/.Pelvance.ini.tmp-";
  const std::string gone[] = {
      ours + "1-a1B2c3",
      ours + std::to_string(getpid()) + "-zzzzzz",
      // A live process's number, as a writer in another namespace has.
      ours + std::to_string(getppid()) + "-abcdef",
  };
  const std::string kept[] = {
      ours + "7-locked",  // its writer is still at work
      ours + "8-fresh0",  // its writer may not have locked it yet
      ours + "9-abc",
      ours + "9-abcdefg",
      ours + "x-abcdef",
      Dir + "/.Pelvance.ini.backup",
      Dir + "/.Other.ini.tmp-9-abcdef",
      Dir + "/Pelvance.ini.tmp-9-abcdef",
  };
  const struct timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  for (const std::string& f : gone) Spit(f, "x");
  for (const std::string& f : kept) Spit(f, "x");
  for (const std::string& f : gone) utimensat(AT_FDCWD, f.c_str(), old, 0);
  for (const std::string& f : kept)
    if (f != ours + "8-fresh0") utimensat(AT_FDCWD, f.c_str(), old, 0);
  const int writer = open((ours + "7-locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  Spit(Path, "[MAIN]\r\nSpeed=1\r\n");
  {
    TIniUpdate update(Path);
    TIniFile(Path).WriteInteger("MAIN", "Speed", 1);  // unchanged
    update.Commit();
  }
  close(writer);
  for (const std::string& f : gone) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(Slurp(Path), "[MAIN]\r\nSpeed=1\r\n");
}

// A second program saving at the same moment waits for the first one's
// lock and then writes onto what the first one wrote; one that holds the
// lock too long is waited for only so long.
TEST_F(IniFileTest, SavesOfTwoProgramsAddUp) {
  Spit(Path, "[MAIN]\r\nSpeed=1\r\n");
  TIniFile(Path).ReadInteger("MAIN", "Speed", 0);  // parsed before the other's change
  const pid_t other = fork();
  if (other == 0) {
    TIniUpdate update(Path);
    TIniFile(Path).WriteInteger("Positions", "PTHB", 7);
    // Holds the lock while the parent tries to save.
    usleep(200 * 1000);
    update.Commit();
    _exit(0);
  }
  ASSERT_GT(other, 0);
  // The child holds the lock once its lock file is locked.
  const std::string lockName = Dir + "/.Pelvance.ini.lock";
  for (;;) {
    const int fd = open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) close(fd);
    if (held) break;
    sched_yield();
  }
  TIniFile(Path).WriteInteger("Positions", "PTHC", 8);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(status, 0);
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadInteger("Positions", "PTHB", 0), 7);
  EXPECT_EQ(ini.ReadInteger("Positions", "PTHC", 0), 8);

  // A lock held for good: the save goes ahead after the wait.
  const int holder = open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  SetIniLockWait(50);
  TIniFile(Path).WriteInteger("MAIN", "Speed", 9);
  SetIniLockWait(3000);
  close(holder);
  EXPECT_EQ(TIniFile(Path).ReadInteger("MAIN", "Speed", 0), 9);
}

// A file above the size limit is read up to the limit, whole lines only:
// its settings still count, and a write trims it to what was read.
TEST_F(IniFileTest, OversizedFileIsReadUpToTheLimitAndTrimmedByAWrite) {
  {
    std::ofstream f(Path, std::ios::binary);
    f << "[MAIN]\r\nSpeed=5\r\nWidth=4";
  }
  fs::resize_file(Path, uintmax_t(MaxIniFileSize) + 1);
  EXPECT_TRUE(IniFileTooLarge(Path));
  EXPECT_EQ(TIniFile(Path).ReadInteger("MAIN", "Speed", 300), 5);
  // The line cut by the limit is not read.
  EXPECT_EQ(TIniFile(Path).ReadString("MAIN", "Width", "none"), "none");
  TIniFile(Path).WriteInteger("MAIN", "Speed", 6);
  EXPECT_EQ(Slurp(Path), "[MAIN]\r\nSpeed=6\r\n");
  EXPECT_FALSE(IniFileTooLarge(Path));
}

// Long values (paths up to the system's limit) read whole where asked;
// sections list their keys once each; many keys go in one pass.
TEST_F(IniFileTest, LongValuesSectionsAndBulkDeletes) {
  const std::string longPath = "/" + std::string(4000, 'p');
  TIniFile ini(Path);
  ini.WriteString("Files", "A", longPath);
  EXPECT_EQ(ini.ReadString("Files", "A", "").size(), 2047u);
  EXPECT_EQ(ini.ReadLongString("Files", "A", ""), longPath);
  {
    std::ofstream f(Path, std::ios::binary);
    f << "[S]\r\nk1=1\r\nK2='2'\r\nk1=3\r\nbare\r\nk3=4\r\n[T]\r\nk1=5\r\n";
  }
  using TPairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.ReadSection("s"), (TPairs{{"k1", "1"}, {"K2", "2"}, {"k3", "4"}}));
  EXPECT_EQ(ini.ReadSection("none"), TPairs{});
  ini.DeleteKeys("S", {"K1", "k2", "absent"});
  EXPECT_EQ(Slurp(Path), "[S]\r\nbare\r\nk3=4\r\n[T]\r\nk1=5\r\n");
}

// Names are found through a table in sections of many keys; they still
// compare as the user's code page folds them, and first of two wins.
TEST_F(IniFileTest, ManyKeysAreFoundAsTheCodePageFoldsThem) {
  SetUserAnsiCodePage(1251);
  std::string data = "[Positions]\r\n";
  for (int i = 0; i < 3000; ++i) data += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  data += "k7=second\r\n\xB8=yo\r\n\r\n";  // a small yo in code page 1251
  Spit(Path, data);
  {
    TIniUpdate update(Path);
    TIniFile ini(Path);
    for (int i = 3000; i < 4000; ++i) ini.WriteInteger("positions", "k" + std::to_string(i), i);
    update.Commit();
  }
  TIniFile ini(Path);
  for (int i = 0; i < 4000; ++i)
    ASSERT_EQ(ini.ReadInteger("POSITIONS", "k" + std::to_string(i), -1), i) << i;
  EXPECT_EQ(ini.ReadString("Positions", "\xA8", ""), "yo");  // the capital
  const std::string text = Slurp(Path);
  EXPECT_EQ(text.substr(0, data.size() - 2), data.substr(0, data.size() - 2));
  const std::string end = "k3999=3999\r\n\r\n";  // the blank line stays after the keys
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // In code page 1252 the two bytes are different signs.
  SetUserAnsiCodePage(1252);
  EXPECT_EQ(ini.ReadString("Positions", "\xA8", ""), "");
  SetUserAnsiCodePage(0);
}

}  // namespace

namespace {

// Paths read back byte for byte; plain ones are stored as they are, as
// older files hold them and older copies read them.
TEST_F(IniFileTest, PathsRoundTripThroughTheFile) {
  struct {
    std::string Path, Stored;
  } rows[] = {
      {"/home/u/book.txt", "/home/u/book.txt"},
      {"/home/u/100% done.txt", "/home/u/100% done.txt"},
      {"/a\nb", "%/a%0Ab"},
      {"/a\r\nb", "%/a%0D%0Ab"},
      {" /lead", "%%20/lead"},
      {"/trail ", "%/trail%20"},
      {"/tab\t", "%/tab%09"},
      {"\"/quoted\"", "%%22/quoted%22"},
      {"'/q'", "%%27/q%27"},
      {"%41", "%%2541"},
      {"", ""},
  };
  TIniFile ini(Path);
  for (const auto& r : rows) {
    EXPECT_EQ(EscapeIniPath(r.Path), r.Stored) << r.Path;
    ini.WriteString("MAIN", "LastText", EscapeIniPath(r.Path));
    EXPECT_EQ(UnescapeIniPath(ini.ReadString("MAIN", "LastText", "")), r.Path) << r.Path;
  }
  // Older files: a value without the mark reads as it is.
  EXPECT_EQ(UnescapeIniPath("/x/%41"), "/x/%41");
}

}  // namespace
