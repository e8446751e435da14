/*
 * Checks the path helpers: splitting a path into its folder, name and extension, and turning a
 * relative name into a normalized full path from the current folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/Paths.h"

namespace {

TEST(Paths, SplitsFolderNameAndExtension) {
  const struct {
    const char* Path;
    const char* FilePath;
    const char* Dir;
    const char* Name;
    // "/a//b" keeps its doubled slash in the folder, a name starting with a dot is all extension,
    // and a trailing dot gives the extension ".".
    const char* Ext;
  } rows[] = {
      {"/a/b.txt", "/a/", "/a", "b.txt", ".txt"}, {"/a/b.tar.gz", "/a/", "/a", "b.tar.gz", ".gz"},
      {"/b.txt", "/", "/", "b.txt", ".txt"},      {"b.txt", "", "", "b.txt", ".txt"},
      {"/a.d/b", "/a.d/", "/a.d", "b", ""},       {"/a/b/", "/a/b/", "/a/b", "", ""},
      {"/a//b", "/a//", "/a//", "b", ""},         {"/a/.hidden", "/a/", "/a", ".hidden", ".hidden"},
      {"/a/b.", "/a/", "/a", "b.", "."},          {"", "", "", "", ""},
  };
  for (const auto& r : rows) {
    // Puts the row's path in every failure message.
    SCOPED_TRACE(r.Path);
    EXPECT_EQ(ExtractFilePath(r.Path), r.FilePath);
    EXPECT_EQ(ExtractFileDir(r.Path), r.Dir);
    EXPECT_EQ(ExtractFileName(r.Path), r.Name);
    EXPECT_EQ(ExtractFileExt(r.Path), r.Ext);
  }
}

// Names from the command line or a file manager become the full paths that
// the settings file keys positions by.
TEST(Paths, ExpandsRelativeNamesFromTheCurrentFolder) {
  // The test's own folder is restored after the loop; EXPECT does not stop the test, so that
  // restore always runs.
  const std::string saved = std::filesystem::current_path();
  std::filesystem::current_path("/usr/share");
  const struct {
    const char* Name;
    const char* Full;
  } rows[] = {
      {"book.txt", "/usr/share/book.txt"},
      {"./a/../b.txt", "/usr/share/b.txt"},
      {"../../../x", "/x"},
      {"/a//b/./c/../d.txt", "/a/b/d.txt"},
      {"/", "/"},
      {"", ""},
  };
  // Climbing above the root stops there, so "../../../x" from /usr/share gives "/x".
  for (const auto& r : rows) EXPECT_EQ(ExpandFileName(r.Name), r.Full) << r.Name;
  std::filesystem::current_path(saved);
}

}  // namespace
