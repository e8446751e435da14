#include <gtest/gtest.h>

#include <string>

#include "app/Pace.h"
#include "text/OneLineText.h"
#include "text/WideLine.h"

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

// A wide line's characters are Unicode's: its quotes and ellipsis, and the
// ideographic marks, which no space follows.
TEST(PaceTest, SentenceEndsOfAWideLine) {
  const struct {
    std::string Line;
    std::string Expected;
  } rows[] = {
      {"他们赋有理性。人人有资格！", "7s 13s"},
      {"「你好。」他说。", "5s 8s"},         // after the closing bracket
      {"真的？！好（真的。）吗", "4s 10s"},  // only the last of the marks
      {"一。\n二", "3p"},                    // the paragraph's end waits for the break
      {"Wait\u2026 then \u201cGo.\u201d Then", "5s 16s"},  // Unicode's ellipsis and quotes
      {"3.14 \u0394\u0394. x", "8s"},                      // a dot inside a word ends nothing
      {"好。\u200b下。", "2s 4s"},                         // an ignorable takes no position
      {"no end\u3001 here", ""},                           // the ideographic comma ends nothing
  };
  for (const auto& r : rows) {
    TWideLine line;
    line.SetText(r.Line);
    std::string out;
    for (int32_t p = 1; p <= line.Length(); ++p) {
      const TPauseKind k = PauseAfter(line, p);
      if (k == pkNone) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(p) + (k == pkSentence ? "s" : "p");
    }
    EXPECT_EQ(out, r.Expected) << r.Line;
  }
}

// A wide text's pauses are found and dwelt at as a narrow text's are.
TEST(PaceTest, AWideTextIsPaced) {
  TOneLineText text;
  text.SetWideText("人人生而自由。在尊严和权利上一律平等。\n他们赋有理性。", 1252);
  TPace pace;
  pace.SetWordSize(2100, 100);  // 7 ticks a word
  pace.SetEnabled(true, text);
  // A sentence's end at 7; the one at 19 waits for the paragraph's end at
  // 20; nothing waits at the text's end.
  EXPECT_EQ(pace.DwellTicksFrom(1), 7 + 14);
  EXPECT_TRUE(pace.StopAfter(7));
  EXPECT_FALSE(pace.StopAfter(19));
  EXPECT_TRUE(pace.StopAfter(20));
  EXPECT_FALSE(pace.StopAfter(27));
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
