#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/VersionApi.h"
#include "support/Paths.h"
#include "version/VerInfo.h"

namespace {

// This test program carries the program's version block, as the program
// does.
std::string Self() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

using TBytes = std::vector<char>;

TBytes ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

std::string WriteFile(const std::string& Name, const TBytes& Bytes) {
  static const std::string dir = TestPaths::MakeTempDir();
  const std::string path = dir + "/" + Name;
  std::ofstream(path, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
  return path;
}

TEST(VersionInfo, ReadsTheProgramsOwnBlock) {
  EXPECT_EQ(GetModulePath(), Self());
  EXPECT_EQ(GetProgramVersion(), "1.1.5.1");

  TVersionInfo info(Self());
  EXPECT_NE(info.GetTranslation(), nullptr);
  EXPECT_EQ(info.GetTranslationKey(), "040904E4");
  EXPECT_EQ(info.GetFileVersion(), "1.1.5.1");
  EXPECT_EQ(info.GetValue("ProductName"), "Pelvance");
  EXPECT_EQ(info.GetValue("productversion"), "1.1.5.1");
  EXPECT_EQ(info.GetValue("Comments"), "");
}

TEST(VersionInfo, QueryPathsLongerThan255CharactersAreEmpty) {
  TVersionInfo info(Self());
  // "\StringFileInfo\040904E4\" is 25 characters and "FileVersion" 11;
  // the query skips repeated backslashes, so they stretch the path without
  // changing what it names.
  EXPECT_EQ(info.GetValue(std::string(219, '\\') + "FileVersion"), "1.1.5.1");  // 255
  EXPECT_EQ(info.GetValue(std::string(220, '\\') + "FileVersion"), "");         // 256
  EXPECT_EQ(info.GetValue(std::string(100000, 'x')), "");
}

TEST(VersionInfo, FilesWithoutABlockGiveEmptyAnswers) {
  const TBytes self = ReadAll(Self());
  ASSERT_GT(self.size(), 4096u);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"missing", WriteFile("placeholder", {}) + ".missing"},
      {"empty", WriteFile("empty", {})},
      {"text", WriteFile("book.txt", TBytes{'O', 'n', 'c', 'e', '\n'})},
      // The section table lies at the end of the file: a cut copy has none.
      {"truncated program", WriteFile("cut", TBytes(self.begin(), self.begin() + 4096))},
  };
  for (const auto& [what, path] : files) {
    uint32_t handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << what;
    TVersionInfo info(path);
    EXPECT_EQ(info.GetTranslation(), nullptr) << what;
    EXPECT_EQ(info.GetTranslationKey(), "") << what;
    EXPECT_EQ(info.GetFileVersion(), "") << what;
  }

  OverrideModuleFileName(files[1].second);
  EXPECT_EQ(GetProgramVersion(), "");
  OverrideModuleFileName("");
  EXPECT_EQ(GetProgramVersion(), "1.1.5.1");
}

// Copies of this program with its block changed in place: only the first
// translation is used, and a version string is shown as it is stored.
TEST(VersionInfo, PatchedBlocks) {
  const TBytes self = ReadAll(Self());
  uint32_t handle = 0;
  const uint32_t size = GetFileVersionInfoSizeA(Self().c_str(), &handle);
  ASSERT_GT(size, 0u);
  TBytes block(size);
  ASSERT_TRUE(GetFileVersionInfoA(Self().c_str(), handle, size, block.data()));
  const auto at = std::search(self.begin(), self.end(), block.begin(), block.end());
  ASSERT_NE(at, self.end());

  auto offsetOf = [&](const char* Query) {
    void* value = nullptr;
    uint32_t len = 0;
    EXPECT_TRUE(VerQueryValueA(block.data(), Query, &value, &len)) << Query;
    return size_t(static_cast<char*>(value) - block.data());
  };
  const size_t translation = offsetOf("\\VarFileInfo\\Translation");
  const size_t fileVersion = offsetOf("\\StringFileInfo\\040904E4\\FileVersion");

  struct {
    const char* What;
    size_t Offset;
    std::string Bytes;
    const char* Key;
    const char* Version;
  } const cases[] = {
      // German with 1252: the strings stay under 040904E4 and are not found.
      {"other translation", translation, std::string("\x07\x04", 2), "040704E4", ""},
      {"other code page", translation + 2, std::string("\xB0\x04", 2), "040904B0", ""},
      {"text version", fileVersion, "beta-01", "040904E4", "beta-01"},
  };
  for (const auto& c : cases) {
    TBytes copy = self;
    std::copy(c.Bytes.begin(), c.Bytes.end(),
              copy.begin() + (at - self.begin()) + std::ptrdiff_t(c.Offset));
    TVersionInfo info(WriteFile("patched", copy));
    EXPECT_EQ(info.GetTranslationKey(), c.Key) << c.What;
    EXPECT_EQ(info.GetFileVersion(), c.Version) << c.What;
  }
}

}  // namespace
