/*
 * Checks the hyphenation of real pattern files: English words against a golden list of breaks, and
 * the fast Hyphenate, through Breaks, against a slow literal walk of the same pattern table. Words
 * come from system dictionaries or from a seeded generator over the Russian alphabet, and each is
 * also tried in one variant as it might appear in running text. The fixture sets a western user
 * code page for every test and resets it afterwards. A missing pattern file or word list skips the
 * test, or fails it when system data is required.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HyphenTestUtil.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "support/Paths.h"

using HyphenTest::Breaks;
using HyphenTest::ReadFile;
using HyphenTest::ReadWords;

namespace {

// Hyphenation as the method reads, step by step: every (start, length)
// lookup through the hash's own Find, a value array sized for the word,
// margins and the one-based shift. Slow and plain, to hold the fast one to.
std::string LiteralBreaks(TTexHyphens& H, const std::string& Word, int32_t MinLeft,
                          int32_t MinRight) {
  int32_t len = int32_t(Word.size());
  // Trailing spaces, closing parentheses, commas, hyphens, periods and semicolons are cut before
  // lookup, so "(word)," is looked up as "(word".
  auto trimmed = [](char c) { return std::string(" ),-.;").find(c) != std::string::npos; };
  while (len > 0 && trimmed(Word[size_t(len) - 1])) --len;
  if (len == 0) return "";
  const std::string w = "." + Word.substr(0, size_t(len)) + ".";
  // Sized to at least 101, or len + 4 for longer words, so every index the steps can reach fits.
  std::vector<int32_t> values(size_t(std::max(101, len + 4)), 0);
  int32_t maxIndex = -1;
  for (int32_t i = 0; i < len; ++i) {
    for (int32_t n = len - i; n >= 1; --n) {
      int32_t atStart = i == 0, atEnd = i + n == len;
      // For Word "ab", w is ".ab.": i = 0, n = 2 gives ".ab." with both dots, and i = 1, n = 1
      // gives "b." with only the closing dot.
      std::string key = w.substr(size_t(i + 1 - atStart), size_t(n + atStart + atEnd));
      int32_t r;
      if (!H.Hash().Find(key.data(), int32_t(key.size()), r)) continue;
      const TTexPattern& pat = H.Item(r);
      // Without the leading dot the start shifts by one; each step's Skip then moves p forward,
      // and the highest value seen at an index wins.
      int32_t p = i + 2 - atStart;
      for (int s = 0; s < pat.Count; ++s) {
        p += pat.Steps[s].Skip;
        values[size_t(p)] = std::max<int32_t>(values[size_t(p)], pat.Steps[s].Value);
        maxIndex = std::max(maxIndex, p);
      }
    }
  }
  std::vector<int32_t> pos;
  for (int32_t k = 0; k <= maxIndex; ++k)
    if (values[size_t(k)] % 2) pos.push_back(k - 2);
  int32_t lead = 0;
  while (lead < len && !H.IsLetter()[uint8_t(Word[size_t(lead)])]) ++lead;
  int32_t span = len - lead;
  while (span > 0 && !H.IsLetter()[uint8_t(Word[size_t(lead + span - 1)])]) --span;
  // Non-letters at either end widen the margins. For "\"word!\"" (len 7) lead is 1 and span is 4,
  // so MinLeft becomes 3 and MinRight becomes 4.
  if (lead != 0 || span != len) {
    MinLeft += lead;
    MinRight += len - lead - span;
  }
  // Only the first and the last candidate are tested against the margins, so at most one position
  // is removed at each end.
  if (!pos.empty() && pos.front() < MinLeft) pos.erase(pos.begin());
  if (!pos.empty() && len - pos.back() < MinRight) pos.pop_back();
  std::string s;
  // Printed one-based and space-separated, in the same form Breaks gives.
  for (size_t k = 0; k < pos.size(); ++k) s += (k ? " " : "") + std::to_string(pos[k] + 1);
  return s;
}

class RealPatternsTest : public ::testing::Test {
 protected:
  // The user's code page is western: each file names its own code page.
  void SetUp() override { SetUserAnsiCodePage(1252); }
  void TearDown() override { SetUserAnsiCodePage(0); }

  std::unique_ptr<TTexHyphens> Load(const std::string& Name, uint32_t CodePage) {
    std::string text = ReadFile(TestPaths::PatternDir() + "/" + Name);
    if (text.empty()) return nullptr;
    // The code page comes from DecodePatternFile on the file text and is then checked against the
    // one the caller expects.
    auto h = std::make_unique<TTexHyphens>(DecodePatternFile(text, GetACP()));
    EXPECT_EQ(h->CodePage(), CodePage) << Name;
    h->LoadFromText(text);
    return h;
  }

  // The word as a text would show it: capitalised, quoted, at a sentence's end.
  static std::vector<std::string> Variants(const std::string& W, uint32_t Seed) {
    std::vector<std::string> v{W};
    // The seed picks one of the five variants, so successive sampled words cycle through all of
    // them.
    switch (Seed % 5) {
      case 0: {
        std::string up = W;
        for (char& c : up) c = char(std::toupper(uint8_t(c)));
        v.push_back(up);
        break;
      }
      case 1:
        v.push_back("(" + W + "),");
        break;
      case 2:
        v.push_back("\"" + W + "!\"");
        break;
      case 3:
        v.push_back(W + W + W + W + W + W);  // long
        break;
      default:
        v.push_back(W + ".");
    }
    return v;
  }

  void CompareWithLiteral(TTexHyphens& H, const std::vector<std::string>& Words, size_t Stride) {
    size_t compared = 0;
    // Only every Stride-th word is tried; i / Stride numbers the sampled words, which is what
    // makes the variants rotate.
    for (size_t i = 0; i < Words.size(); i += Stride) {
      for (const std::string& w : Variants(Words[i], uint32_t(i / Stride))) {
        ASSERT_EQ(Breaks(H, w), LiteralBreaks(H, w, 2, 2)) << w;
        ++compared;
      }
    }
    // Guards against a word list so short that the comparison proves little.
    EXPECT_GT(compared, 1000u);
  }
};

TEST_F(RealPatternsTest, EnglishGolden) {
  auto h = Load("en_US.tex", 1252);
  if (!h) SKIP_WITHOUT_SYSTEM_DATA("en_US.tex (build the pattern_files target)");
  EXPECT_GT(h->Count(), 9000);
  std::istringstream golden(ReadFile(TestPaths::DataDir() + "/hyphen/en_US.golden"));
  std::string line;
  int lines = 0;
  while (std::getline(golden, line)) {
    // Each golden line holds a word, a tab, and the expected breaks.
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string word = line.substr(0, tab);
    EXPECT_EQ(Breaks(*h, word), line.substr(tab + 1)) << word;
    ++lines;
  }
  EXPECT_GT(lines, 30);
}

TEST_F(RealPatternsTest, FastEqualsLiteralOnEnglishWords) {
  auto h = Load("en_US.tex", 1252);
  if (!h) SKIP_WITHOUT_SYSTEM_DATA("en_US.tex");
  auto words = ReadWords("/usr/share/dict/american-english", 1252);
  if (words.empty()) SKIP_WITHOUT_SYSTEM_DATA("the word list");
  CompareWithLiteral(*h, words, 41);
}

TEST_F(RealPatternsTest, FastEqualsLiteralOnGermanWords) {
  auto h = Load("de_DE.tex", 1252);
  if (!h) SKIP_WITHOUT_SYSTEM_DATA("de_DE.tex");
  auto words = ReadWords("/usr/share/dict/ngerman", 1252);
  if (words.empty()) SKIP_WITHOUT_SYSTEM_DATA("the word list");
  CompareWithLiteral(*h, words, 151);
}

TEST_F(RealPatternsTest, FastEqualsLiteralOnCyrillicInBothCases) {
  auto h = Load("ru_RU.tex", 1251);
  if (!h) SKIP_WITHOUT_SYSTEM_DATA("ru_RU.tex");
  // Made-up words over the Russian alphabet in both cases (а..я, ё, Ё, А..Я).
  std::mt19937 rng(7);
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    // The fixed seed makes the words the same on every run; lengths range from 2 to 15.
    size_t n = 2 + rng() % 14;
    for (size_t k = 0; k < n; ++k) {
      uint32_t r = rng() % 70;
      // Of 70 draws, 64 fall in the contiguous range from 0xC0 and three each go to 0xB8 and 0xA8.
      w.push_back(r < 64 ? char(0xC0 + r) : (r < 67 ? char(0xB8) : char(0xA8)));
    }
    words.push_back(w);
  }
  CompareWithLiteral(*h, words, 1);
  // Case does not change the answer.
  for (const std::string& w : words) {
    std::string up = w;
    for (char& c : up) {
      uint8_t b = uint8_t(c);
      // Bytes from 0xE0 up move down by 0x20, and 0xB8 maps to 0xA8, giving the capital form of
      // each word.
      if (b >= 0xE0) c = char(b - 0x20);
      if (b == 0xB8) c = char(0xA8);
    }
    ASSERT_EQ(Breaks(*h, w), Breaks(*h, up));
  }
}

}  // namespace
