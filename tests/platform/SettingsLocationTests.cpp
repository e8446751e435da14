#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/settings/SettingsLocation.h"
#include "support/Paths.h"

namespace {

// Runs Check as a user without special rights and returns what it wrote: a
// root process may write into any folder, so the "not writable" cases run in
// a child that has become "nobody" first.
std::string RunUnprivileged(const std::function<std::string()>& Check) {
  if (geteuid() != 0) return Check();
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string out = setgid(65534) == 0 && setuid(65534) == 0 ? Check() : "setuid failed";
    const ssize_t written = write(fds[1], out.data(), out.size());
    _exit(written == ssize_t(out.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

class TSettingsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open to the unprivileged child: it must reach these folders.
    Dir = TestPaths::MakeTempDir();
    chmod(Dir.c_str(), 0777);
    Portable = Dir + "/portable/";
    Installed = Dir + "/installed/";
    Home = Dir + "/home";
    for (const std::string& d : {Portable, Installed, Home}) {
      mkdir(d.c_str(), 0777);
      chmod(d.c_str(), 0777);
    }
    chmod(Installed.c_str(), 0555);
    SaveEnv("HOME", SavedHome);
    SaveEnv("XDG_CONFIG_HOME", SavedXdg);
    setenv("HOME", Home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    chmod(Installed.c_str(), 0755);
    RestoreEnv("HOME", SavedHome);
    RestoreEnv("XDG_CONFIG_HOME", SavedXdg);
  }
  static void SaveEnv(const char* Name, std::pair<bool, std::string>& Saved) {
    const char* v = std::getenv(Name);
    Saved = {v != nullptr, v ? v : ""};
  }
  static void RestoreEnv(const char* Name, const std::pair<bool, std::string>& Saved) {
    if (Saved.first)
      setenv(Name, Saved.second.c_str(), 1);
    else
      unsetenv(Name);
  }

  std::string Dir, Portable, Installed, Home;
  std::pair<bool, std::string> SavedHome, SavedXdg;
};

TEST_F(TSettingsLocation, BesideAWritableProgram) {
  EXPECT_EQ(LocateSettingsFile(Portable, "pelvance", "pelvance.ini"), Portable + "pelvance.ini");
  struct stat st;
  EXPECT_NE(stat((Home + "/.config").c_str(), &st), 0) << "a portable copy made a config folder";
}

// An installed copy: the user's configuration folder, made when missing and
// private to the user; a file already beside the program is still used.
TEST_F(TSettingsLocation, InTheUserFolderWhenTheProgramFolderIsNotWritable) {
  const struct {
    const char* Xdg;  // nullptr: unset
    std::string Expected;
  } rows[] = {
      {nullptr, Home + "/.config/pelvance/pelvance.ini"},
      {"relative/cfg", Home + "/.config/pelvance/pelvance.ini"},  // not absolute: ignored
      {"", Home + "/.config/pelvance/pelvance.ini"},
      {"XDG", Dir + "/xdg/pelvance/pelvance.ini"},
  };
  for (const auto& r : rows) {
    std::string xdg = r.Xdg == nullptr ? "" : r.Xdg;
    if (xdg == "XDG") xdg = Dir + "/xdg/";
    SCOPED_TRACE(xdg);
    if (r.Xdg == nullptr)
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    const std::string seen = RunUnprivileged([&] {
      std::string name = LocateSettingsFile(Installed, "pelvance", "pelvance.ini");
      struct stat st;
      const std::string folder = name.substr(0, name.rfind('/'));
      if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return name + " (no folder)";
      if ((st.st_mode & 0777) != 0700) return name + " (folder not private)";
      // The first write there succeeds.
      if (!std::ofstream(name).good()) return name + " (not writable)";
      return name;
    });
    EXPECT_EQ(seen, r.Expected);
  }
}

// A file beside the program is used only when the user can write it there;
// otherwise (left by running the program as another user) its contents are
// where the user's own file starts, and an own file already there stays.
TEST_F(TSettingsLocation, AFileBesideTheProgramIsUsedOnlyWhenWritable) {
  const std::string own = Home + "/.config/pelvance/pelvance.ini";
  auto locate = [&](const std::string& Folder) {
    return RunUnprivileged([&] {
      const std::string name = LocateSettingsFile(Folder, "pelvance", "pelvance.ini");
      std::ifstream in(name, std::ios::binary);
      std::string first;
      std::getline(in, first);
      return name + "|" + first;
    });
  };
  chmod(Installed.c_str(), 0755);
  std::ofstream(Installed + "pelvance.ini") << "[MAIN] left by root\n";
  chmod((Installed + "pelvance.ini").c_str(), 0644);
  chmod(Installed.c_str(), 0555);
  EXPECT_EQ(locate(Installed), own + "|[MAIN] left by root");
  std::ofstream(own) << "[MAIN] own\n";
  EXPECT_EQ(locate(Installed), own + "|[MAIN] own");

  // Beside a writable program, a file the user cannot write is not used.
  std::ofstream(Portable + "pelvance.ini") << "[MAIN] portable\n";
  chmod((Portable + "pelvance.ini").c_str(), 0644);
  EXPECT_EQ(locate(Portable), own + "|[MAIN] own");
  chmod((Portable + "pelvance.ini").c_str(), 0666);
  EXPECT_EQ(locate(Portable), Portable + "pelvance.ini|[MAIN] portable");
}

// An installed copy keeps every user's settings in their own folder, even
// for a user who can write beside it (root, say); only a copy of one's own
// keeps them beside it.
TEST_F(TSettingsLocation, AnInstalledCopyAlwaysUsesTheUserFolder) {
  const std::string own = Home + "/.config/pelvance/pelvance.ini";
  const std::string marked = Dir + "/marked/";
  mkdir(marked.c_str(), 0777);
  std::ofstream(marked + "pelvance.installed");
  // Run as whoever runs the tests: a folder they can write, marked.
  EXPECT_EQ(LocateSettingsFile(marked, "pelvance", "pelvance.ini"), own);
  EXPECT_EQ(LocateSettingsFile(Portable, "pelvance", "pelvance.ini"), Portable + "pelvance.ini");

  const struct {
    std::string Folder;
    bool Installed;
  } rows[] = {
      {"/usr/lib/pelvance/", true},
      {"/usr/local/lib/pelvance/", true},
      {"/usr/", true},
      {marked, true},
      {Portable, false},
      {"/usrlocal/pelvance/", false},
      {"/opt/pelvance/", false},
      {"/home/reader/pelvance/", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(IsInstalledCopy(r.Folder, "pelvance"), r.Installed) << r.Folder;
}

}  // namespace
