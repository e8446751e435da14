#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/encoding/Nls.h"
#include "text/Chapters.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"

namespace {

// A book's text as its reader gives it: one paragraph a line, UTF-8, with
// hard-wrapped paragraphs (so joining lines changes the line), emoji the
// 8-bit code pages lack and a heading that is set apart by several breaks.
const std::string Prose =
    "Он шёл по улице, не глядя по сторонам, и думал о том, что ему\n"
    "сказали утром \xF0\x9F\x98\x80 \xE2\x80\x94 и снова о том же самом деле.\n"
    "Потом он свернул в переулок и долго стоял у закрытой двери дома,\n"
    "не решаясь постучать, пока не стемнело совсем и не зажглись огни.\n";

struct TChapterCase {
  const char* Name;
  uint32_t Script;  // 0: the code page that fits the text
  bool Join;
};

class ChapterPlaceTest : public ::testing::TestWithParam<TChapterCase> {};

// Every chapter, however the line was made from the book, is found at its
// first character: the line from the chapter's position on reads as its
// title does in the line's code page.
TEST_P(ChapterPlaceTest, ChapterStartsAtItsFirstCharacter) {
  const TChapterCase& c = GetParam();
  const std::vector<std::string> titles = {"Глава первая", "\xE2\x80\x94 Глава вторая", "III. Ночь",
                                           "Epilogue"};
  TTextSource source;
  source.Content = bcBook;
  for (size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) source.Bytes += "\n\n\n";
    source.Chapters.push_back(
        TBookChapter{titles[i], uint32_t(source.Bytes.size()), uint8_t(1 + i % 2)});
    source.Bytes += titles[i] + "\n" + Prose + "\n" + Prose;
  }
  TDecodedText decoded = DecodeTextSource(source, TDecodeRequest{c.Script, 1252, {}});
  ASSERT_EQ(decoded.Chapters.size(), titles.size());
  const TCodePage codePage = decoded.Reading.CodePage;
  TOneLineText text;
  text.SetText(decoded.Text, c.Join);
  auto breaks = [](const std::string& S) { return std::count(S.begin(), S.end(), '\n'); };
  ASSERT_EQ(c.Join, breaks(text.Line()) < breaks(decoded.Text))
      << "the case must show whether wrapped lines were joined";
  for (size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_EQ(decoded.Chapters[i].Title, titles[i]);
    EXPECT_EQ(decoded.Chapters[i].Level, 1 + i % 2);
    const int32_t pos = ChapterPosition(text.Line(), decoded.Chapters[i]);
    const std::string title = Utf8ToCodePage(titles[i], codePage);
    EXPECT_EQ(text.Line().substr(size_t(pos - 1), title.size()), title);
    // The reading position at a chapter's start, and any place inside it,
    // belong to that chapter.
    EXPECT_EQ(ChapterAt(text.Line(), decoded.Chapters, pos), int32_t(i));
    EXPECT_EQ(ChapterAt(text.Line(), decoded.Chapters, pos + 40), int32_t(i));
  }
  EXPECT_EQ(ChapterAt(text.Line(), decoded.Chapters, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Readings, ChapterPlaceTest,
                         ::testing::Values(TChapterCase{"Fitted", 0, false},
                                           TChapterCase{"FittedJoined", 0, true},
                                           TChapterCase{"Cyrillic", 1251, true},
                                           TChapterCase{"Western", 1252, false},
                                           TChapterCase{"WesternJoined", 1252, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A book whose contents run backwards still maps every chapter.
TEST(ChapterPlaces, OffsetsOutOfOrder) {
  const std::string book = "one\ntwo\nthree";
  const std::vector<TChapter> chapters = ChapterPlaces(
      book, TReading{bfUtf8, 0, 1252}, {{"three", 8, 1}, {"one", 0, 1}, {"two", 4, 1}});
  TOneLineText text;
  text.SetText(book);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(ChapterPosition(text.Line(), chapters[0]), 9);
  EXPECT_EQ(ChapterPosition(text.Line(), chapters[1]), 1);
  EXPECT_EQ(ChapterPosition(text.Line(), chapters[2]), 5);
}

}  // namespace
