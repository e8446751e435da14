#include <gtest/gtest.h>

#include <string>

#include "app/Pace.h"

namespace {

// Where the head dwells: the position of every pause in a line, as "pos:kind".
std::string Pauses(const std::string& Line) {
  std::string out;
  for (int32_t p = 1; p <= int32_t(Line.size()); ++p) {
    const TPauseKind k = PauseAfter(Line, p);
    if (k == pkNone) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(p) + (k == pkSentence ? "s" : "p");
  }
  return out;
}

TEST(PaceTest, SentenceAndParagraphEnds) {
  const struct {
    std::string Line;
    std::string Expected;
  } rows[] = {
      {"One. Two! Three? Four", "4s 9s 16s"},
      {"He said \"Go.\" Then", "13s"},  // after the closing quote
      {"(Aside.) Next", "8s"},
      {"Wait\x85 then", "5s"},                 // the ellipsis character
      {"Wait... then", "7s"},                  // only the last dot
      {"3.14 and e.g. this", "13s"},           // a dot inside a word ends nothing
      {"End.\nNext para\n\nThird", "5p 15p"},  // one pause for ". \n", none for "\n\n"
      {"End. \nNext", "6p"},
      {"Last words.", "11s"},  // at the text's end
      {"\x93Quoted!\x94 and \xABguillemets.\xBB", "9s 27s"},
      {"no end here", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Pauses(r.Line), r.Expected) << r.Line;
  EXPECT_EQ(PauseAfter("a.", 0), pkNone);
  EXPECT_EQ(PauseAfter("a.", 3), pkNone);
}

TEST(PaceTest, DwellsAreWordsOfTicks) {
  // Words of 21 columns: 7 ticks of 3.
  EXPECT_EQ(DwellTicks(pkSentence, 2100, 100), 7);
  EXPECT_EQ(DwellTicks(pkParagraph, 2100, 100), 14);
  EXPECT_EQ(DwellTicks(pkNone, 2100, 100), 0);
  EXPECT_EQ(DwellTicks(pkSentence, 0, 0), 0);
  EXPECT_EQ(DwellTicks(pkSentence, 1, 100), 1);  // at least a tick
}

// The pauses of a text are dwelt at once each, for their words' time; past
// the last word nothing waits, and off, nothing at all.
TEST(PaceTest, APauseIsDweltOnceAndCountsUntilItIsOver) {
  const std::string line = "One. Two.\nThree. ";  // 4: sentence, 10: paragraph, 16: the end
  TPace pace;
  pace.SetWordSize(2100, 100);  // 7 ticks a word
  pace.SetText(line);
  EXPECT_FALSE(pace.StopAfter(4));
  EXPECT_EQ(pace.DwellTicksFrom(1), 0);
  pace.SetEnabled(true, line);
  EXPECT_EQ(pace.DwellTicksFrom(1), 7 + 14);
  EXPECT_TRUE(pace.StopAfter(4));
  EXPECT_EQ(pace.DwellTicksFrom(5), 7 + 14);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(pace.SpendTick()) << i;
  EXPECT_FALSE(pace.SpendTick());
  EXPECT_EQ(pace.DwellTicksFrom(5), 14);
  EXPECT_FALSE(pace.StopAfter(4));  // reached again: dwelt already
  EXPECT_FALSE(pace.StopAfter(9));  // the paragraph's end waits for the break
  EXPECT_TRUE(pace.StopAfter(10));
  EXPECT_EQ(pace.DwellTicksFrom(11), 14);
  EXPECT_FALSE(pace.StopAfter(16));
  // A new place owes nothing.
  pace.Restart();
  EXPECT_FALSE(pace.SpendTick());
  EXPECT_TRUE(pace.StopAfter(4));
  pace.SetEnabled(false, line);
  EXPECT_FALSE(pace.SpendTick());
  EXPECT_EQ(pace.DwellTicksFrom(1), 0);
}

}  // namespace
