/*
 * Checks file reading, the errors it raises, file and folder existence, and the in-memory stream.
 * Each file test writes its fixtures with std::ofstream into a fresh temporary folder. It then
 * checks sizes, positions, read results and the exact error text. MessageOf runs an action and
 * returns the message of the expected exception, or "no exception", so a throw that is missing or
 * of the wrong kind shows up as a readable mismatch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/Exceptions.h"
#include "platform/os/FileStream.h"
#include "platform/os/Stream.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;

// The reason comes from strerror, so the expected text matches the platform's own wording for
// Error.
std::string OpenMessage(const std::string& Path, int Error) {
  return "Cannot open file \"" + Path + "\". " + std::strerror(Error);
}

template <class E, class F>
std::string MessageOf(F Action) {
  try {
    Action();
  } catch (const E& e) {
    return e.Message();
  }
  return "no exception";
}

TEST(FileStream, ReadsTheWholeFile) {
  const std::string dir = TestPaths::MakeTempDir();
  const std::string path = dir + "/book.txt";
  // The explicit length of 8 keeps the NUL, and with CR LF and 0xFF it shows that bytes come back
  // unaltered.
  const std::string content = std::string("line\r\n\0\xFF", 8) + std::string(70000, 'x');
  std::ofstream(path, std::ios::binary) << content;

  TFileStream s(path, fmOpenRead | fmShareDenyNone);
  ASSERT_EQ(s.Size(), int64_t(content.size()));
  std::string got(content.size(), '\0');
  s.ReadBuffer(got.data(), int64_t(got.size()));
  EXPECT_EQ(got, content);
  EXPECT_EQ(s.Position(), s.Size());
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);
  s.SetPosition(4);
  char two[2];
  EXPECT_EQ(s.Read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "\r\n");
  // Others may change the file meanwhile: the stream sees the new size.
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  // Size is read again from the file, so it includes bytes appended by another writer after
  // opening.
  EXPECT_EQ(s.Size(), int64_t(content.size() + 4));
}

TEST(FileStream, FailuresNameTheFile) {
  const std::string dir = TestPaths::MakeTempDir();
  const std::string missing = dir + "/missing.txt";
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream s(missing, fmOpenRead); }),
            OpenMessage(missing, ENOENT));
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream s(dir, fmOpenRead | fmShareDenyNone); }),
            OpenMessage(dir, EISDIR));
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream s(dir + "/x/y", fmOpenRead); }),
            OpenMessage(dir + "/x/y", ENOENT));

  const std::string shortFile = dir + "/short.txt";
  std::ofstream(shortFile) << "abc";
  TFileStream s(shortFile, fmOpenRead);
  char buf[8];
  // Asking for 8 bytes from a 3-byte file raises EReadError, whose message still names the file.
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 8); }),
            "Cannot open file \"" + shortFile + "\". Stream read error");
  // Errors of both kinds are file-stream errors.
  EXPECT_THROW(TFileStream(missing, fmOpenRead), EFileStreamError);
}

TEST(FileStream, ExistenceOfFilesAndFolders) {
  const std::string dir = TestPaths::MakeTempDir();
  std::ofstream(dir + "/f") << "x";
  fs::create_symlink(dir + "/f", dir + "/link");
  fs::create_symlink(dir + "/gone", dir + "/dangling");
  // Each row gives the path, whether it is a file and whether it is a folder. Links are followed,
  // so a dangling link is neither.
  const std::tuple<std::string, bool, bool> rows[] = {
      {dir + "/f", true, false},
      {dir, false, true},
      {dir + "/", false, true},
      {dir + "/link", true, false},
      {dir + "/dangling", false, false},
      {dir + "/none", false, false},
      {"", false, false},
  };
  for (const auto& [path, file, folder] : rows) {
    EXPECT_EQ(FileExists(path), file) << path;
    EXPECT_EQ(DirectoryExists(path), folder) << path;
  }
}

TEST(MemoryStream, ReadsWhatWasWritten) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  m.SetPosition(8);
  // Writing past the end extends the stream and fills the skipped bytes with zeros.
  m.WriteBuffer("!", 1);  // a gap before it reads as zeros
  EXPECT_EQ(m.Size(), 9);
  m.SetPosition(0);
  char buf[9];
  m.ReadBuffer(buf, 9);
  EXPECT_EQ(std::string(buf, 9), std::string("hello\0\0\0!", 9));
  EXPECT_EQ(m.Read(buf, 1), 0);
  m.SetPosition(7);
  // Only 2 of the 3 bytes remain after position 7, so ReadBuffer throws where Read would return a
  // short count.
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
  m.SetPosition(-1);
  EXPECT_EQ(m.Read(buf, 1), 0);
  // At a negative position, Read returns 0 but writing throws.
  EXPECT_THROW(m.WriteBuffer("x", 1), EFileStreamError);
}

}  // namespace
