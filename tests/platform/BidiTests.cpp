// Right-to-left text: the direction of a book, the visual order of a line
// with runs of both directions, and a name as the title shows it, checked
// against GNU FriBidi's command-line tool (fribidi) on real text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding/Bidi.h"
#include "platform/encoding/CharInfo.h"
#include "support/Paths.h"

namespace {

std::string Sample(const std::string& Name) {
  return TestPaths::ReadFile(TestPaths::DataDir() + "/scripts/" + Name);
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

// fribidi's output for one line: its options, then what it prints.
std::string FriBidi(const std::string& Options, const std::string& Line) {
  static const std::string Dir = TestPaths::MakeTempDir();
  const std::string input = Dir + "/line.txt";
  std::ofstream(input, std::ios::binary) << Line << "\n";
  const std::string cmd = "fribidi --nopad --nobreak " + Options + " " + input + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << cmd;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<int32_t> FriBidiOrder(const std::string& Line, TTextDirection Base) {
  std::istringstream in(
      FriBidi(Base == tdRightToLeft ? "--rtl --vtol --novisual" : "--ltr --vtol --novisual", Line));
  std::vector<int32_t> order;
  for (int32_t k; in >> k;) order.push_back(k);
  return order;
}

const char* const Samples[] = {
    "ar.txt",          "fa.txt",          "ur.txt",          "he.txt",
    "mixed-ar-en.txt", "mixed-en-ar.txt", "mixed-he-en.txt", "mixed-en-he-ar.txt",
    "hi.txt"};

// Lines that mix the directions in the ways books do: numbers, a date, a
// Latin name and brackets in Arabic and Hebrew, a Hebrew word in English.
const char* const MixedLines[] = {
    "في عام 2023 زار John Smith مدينة القاهرة (مصر) مع 3 أصدقاء.",
    "The word שלום (shalom) means peace; שנת 1948 was a turning point.",
    "מחיר הספר הוא 45.90 ₪ או $12.50 בלבד!",
    "صفحة ١٢٣ من الكتاب: «الأيام» لطه حسين، طبعة 1929.",
    "Call +1-555-0100 or write to «مرحبا» at info@example.com.",
};

TEST(BidiTest, VisualOrderMatchesFriBidiOnRealText) {
  std::vector<std::string> lines;
  for (const char* s : Samples)
    for (const std::string& l : Lines(Sample(s))) lines.push_back(l);
  for (const char* l : MixedLines) lines.emplace_back(l);
  for (const std::string& line : lines) {
    const std::u32string text = DecodeUtf8(line);
    for (TTextDirection base : {tdLeftToRight, tdRightToLeft}) {
      EXPECT_EQ(VisualOrder(text, base), FriBidiOrder(line, base))
          << (base == tdRightToLeft ? "rtl: " : "ltr: ") << line;
    }
  }
}

// The stretches a ring lays out as blocks: where fribidi's embedding levels
// rise above the paragraph's.
TEST(BidiTest, EmbeddedRunsAreWhereTheLevelsRiseAboveTheParagraph) {
  std::vector<std::string> lines;
  for (const char* s : Samples)
    for (const std::string& l : Lines(Sample(s))) lines.push_back(l);
  for (const char* l : MixedLines) lines.emplace_back(l);
  for (const std::string& line : lines) {
    for (TTextDirection base : {tdLeftToRight, tdRightToLeft}) {
      std::istringstream in(FriBidi(
          base == tdRightToLeft ? "--rtl --levels --novisual" : "--ltr --levels --novisual", line));
      const int32_t paragraph = base == tdRightToLeft ? 1 : 0;
      std::vector<TBidiRun> expected;
      int32_t k = 0;
      for (int32_t level; in >> level; ++k) {
        if (level <= paragraph) continue;
        if (!expected.empty() && expected.back().Start + expected.back().Count == k)
          ++expected.back().Count;
        else
          expected.push_back({k, 1, base == tdRightToLeft ? tdLeftToRight : tdRightToLeft});
      }
      EXPECT_EQ(EmbeddedRuns(DecodeUtf8(line), base), expected)
          << (base == tdRightToLeft ? "rtl: " : "ltr: ") << line;
    }
  }
}

TEST(BidiTest, RunsAreMaximalAndTileTheLine) {
  // "abc " then Hebrew then " 12" in a right-to-left paragraph: the number is
  // a run of its own, left to right, and the runs from the left are the
  // number, the Hebrew, then the Latin.
  const std::u32string line = U"abc \u05E9\u05DC\u05D5\u05DD 12";
  const std::vector<TBidiRun> runs = VisualRuns(line, tdRightToLeft);
  const std::vector<TBidiRun> expected = {
      {9, 2, tdLeftToRight}, {3, 6, tdRightToLeft}, {0, 3, tdLeftToRight}};
  EXPECT_EQ(runs, expected);
  EXPECT_TRUE(VisualRuns(U"", tdLeftToRight).empty());
  // A character outside the Basic Multilingual Plane counts once.
  const std::vector<TBidiRun> astral = VisualRuns(U"\U0001F600 \u05D0\u05D1", tdLeftToRight);
  const std::vector<TBidiRun> astralExpected = {{0, 2, tdLeftToRight}, {2, 2, tdRightToLeft}};
  EXPECT_EQ(astral, astralExpected);
}

TEST(BidiTest, DirectionOfABookFollowsMostOfItsStrongCharacters) {
  struct TCase {
    std::string Text;
    TTextDirection Direction;
  };
  const std::string english(200, 'e');
  const std::string hebrew = Sample("he.txt");
  const std::vector<TCase> cases = {
      {Sample("ar.txt"), tdRightToLeft},
      {Sample("fa.txt"), tdRightToLeft},
      {Sample("ur.txt"), tdRightToLeft},
      {hebrew, tdRightToLeft},
      {Sample("mixed-ar-en.txt"), tdRightToLeft},
      {Sample("mixed-he-en.txt"), tdRightToLeft},
      {Sample("mixed-en-ar.txt"), tdLeftToRight},
      {Sample("mixed-en-he-ar.txt"), tdLeftToRight},
      {Sample("hi.txt"), tdLeftToRight},
      {Sample("th.txt"), tdLeftToRight},
      // English front matter before a Hebrew text, and an Arabic epigraph
      // before an English one: the body decides.
      {"Translated by A. Reader. " + hebrew, tdRightToLeft},
      {"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647. " + english, tdLeftToRight},
      // Nothing strong, or a tie: left to right.
      {"1234 ... 5678", tdLeftToRight},
      {"", tdLeftToRight},
      {"ab \u05D0\u05D1", tdLeftToRight},
      // Ill-formed bytes count as nothing.
      {"\xD7\xD7\xD7 \u05D0", tdRightToLeft},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DetectDirection(c.Text), c.Direction) << c.Text.substr(0, 60);
    EXPECT_EQ(DetectDirection(DecodeUtf8(c.Text)), c.Direction) << c.Text.substr(0, 60);
  }
  // Only the first strong characters count: a long English text with a
  // longer Hebrew one after it stays left to right.
  std::string late(DirectionSampleSize, 'x');
  for (int k = 0; k < DirectionSampleSize; ++k) late += "\u05D0";
  EXPECT_EQ(DetectDirection(late), tdLeftToRight);
}

// A name as fribidi shows it: its visual order and levels, brackets at odd
// levels mirrored and direction controls left out. (fribidi's visual string
// itself carries Arabic presentation forms, which the title leaves to the
// shaper.)
std::string FriBidiTitle(const std::string& Name) {
  std::istringstream in(FriBidi("--vtol --levels --novisual", Name));
  std::string vtolLine, levelsLine;
  std::getline(in, vtolLine);
  std::getline(in, levelsLine);
  std::istringstream vtol(vtolLine), levels(levelsLine);
  std::vector<int32_t> order, level;
  for (int32_t k; vtol >> k;) order.push_back(k);
  for (int32_t k; levels >> k;) level.push_back(k);
  const std::u32string text = DecodeUtf8(Name);
  const std::u32string mirrored = U"()[]{}\u00AB\u00BB<>";
  std::u32string out;
  for (int32_t k : order) {
    char32_t ch = text[size_t(k)];
    if ((ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069) || ch == 0x200E ||
        ch == 0x200F || ch == 0x061C)
      continue;
    const size_t m = mirrored.find(ch);
    if (m != std::u32string::npos && level[size_t(k)] % 2 == 1) ch = mirrored[m ^ 1];
    out += ch;
  }
  return EncodeUtf8(out);
}

TEST(BidiTest, TitleShowsRightToLeftNamesInVisualOrder) {
  const char* const names[] = {
      "\u05E1\u05E4\u05E8 \u05D4\u05D3\u05E7\u05D3\u05D5\u05E7 (2) \u2013 "
      "\u05DE\u05D4\u05D3\u05D5\u05E8\u05D4 \u05E9\u05E0\u05D9\u05D4.epub",
      "\u0627\u0644\u0623\u064A\u0627\u0645 - \u0637\u0647 \u062D\u0633\u064A\u0646 [1929].txt",
      "Darwish - \u0648\u0631\u062F \u0623\u0642\u0644.fb2",
      "\u0643\u062A\u0627\u0628\u064C \u00AB\u062C\u062F\u064A\u062F\u064C\u00BB.epub",
      "\u202B\u05D0\u05D1\u202C notes.txt",
  };
  for (const char* name : names) EXPECT_EQ(VisualTitle(name), FriBidiTitle(name)) << name;
  // Names without right-to-left characters come back byte for byte, even
  // ill-formed ones.
  for (const char* name : {"War and Peace.txt", "\xC3\x28 broken.txt", "\u6587\u5B57.epub"})
    EXPECT_EQ(VisualTitle(name), name);
}

}  // namespace
