#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/OpenText.h"
#include "support/Paths.h"
#include "text/OneLineText.h"

namespace {
std::string Install(TOpenText& Open, const std::string& File, const std::string& Encoding) {
  TDecodedText content = TOpenText::Read(File, TDecodeRequest{0, 1252, Encoding});
  Open.SetText(std::move(content.Text), content.CodePage, true);
  Open.SetFile(File, content.Encoding);
  return Open.Encoding();
}
}  // namespace

// Read again in another encoding, the text keeps its place: the same word
// of the file stands at the reading position, though the characters before
// it changed their number.
TEST(OpenTextTest, ReadingAgainKeepsThePlaceThroughTheFile) {
  const std::string dir = TestPaths::MakeTempDir();
  const std::string file = dir + "/book.txt";
  // Cyrillic in UTF-8 (two bytes a letter), then a word to find.
  std::ofstream(file, std::ios::binary) << "\xD0\x96\xD0\x96\xD0\x96 \xD0\x96\xD0\x96 marker end";
  TOpenText open;
  EXPECT_EQ(Install(open, file, ""), "UTF-8");
  const int32_t pos = int32_t(open.Text().Line().find("marker")) + 1;
  ASSERT_GT(pos, 1);

  const TRereadText bytes = open.Reread(TDecodeRequest{0, 1252, "windows-1252"}, pos);
  EXPECT_EQ(bytes.Content.Encoding, "windows-1252");
  const std::string& line = bytes.Content.Text;
  EXPECT_EQ(line.compare(size_t(PositionInLine(line, bytes.Place)) - 1, 6, "marker"), 0) << line;
  // Read the same way: the same place.
  const TRereadText same = open.Reread(TDecodeRequest{0, 1252, "UTF-8"}, pos);
  EXPECT_EQ(PositionInLine(same.Content.Text, same.Place), pos);
}

// A text is a file's only once SetFile says so; a new text is no file's.
TEST(OpenTextTest, ANewTextBelongsToNoFile) {
  const std::string dir = TestPaths::MakeTempDir();
  std::ofstream(dir + "/a.txt") << "plain words";
  TOpenText open;
  EXPECT_EQ(Install(open, dir + "/a.txt", ""), "ASCII");
  EXPECT_EQ(open.File(), dir + "/a.txt");
  open.SetText("pasted", 1251, true);
  EXPECT_EQ(open.File(), "");
  EXPECT_EQ(open.Encoding(), "");
  EXPECT_EQ(open.CodePage(), 1251u);
  EXPECT_EQ(open.Text().Line(), "pasted");
}
