#include <gtest/gtest.h>

#include <string>

#include "platform/Paths.h"

namespace {

TEST(Paths, SplitsFolderNameAndExtension) {
  const struct {
    const char* Path;
    const char* FilePath;
    const char* Dir;
    const char* Name;
    const char* Ext;
  } rows[] = {
      {"/a/b.txt", "/a/", "/a", "b.txt", ".txt"}, {"/a/b.tar.gz", "/a/", "/a", "b.tar.gz", ".gz"},
      {"/b.txt", "/", "/", "b.txt", ".txt"},      {"b.txt", "", "", "b.txt", ".txt"},
      {"/a.d/b", "/a.d/", "/a.d", "b", ""},       {"/a/b/", "/a/b/", "/a/b", "", ""},
      {"/a//b", "/a//", "/a//", "b", ""},         {"/a/.hidden", "/a/", "/a", ".hidden", ".hidden"},
      {"/a/b.", "/a/", "/a", "b.", "."},          {"", "", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Path);
    EXPECT_EQ(ExtractFilePath(r.Path), r.FilePath);
    EXPECT_EQ(ExtractFileDir(r.Path), r.Dir);
    EXPECT_EQ(ExtractFileName(r.Path), r.Name);
    EXPECT_EQ(ExtractFileExt(r.Path), r.Ext);
  }
}

}  // namespace
