// What a word is made of in any script: letters and marks, folded case,
// the cuts that would split a cluster, and the script most letters of a
// real text are written in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/encoding/Letters.h"
#include "support/Paths.h"

namespace {

std::string Sample(const std::string& Name) {
  std::ifstream in(TestPaths::DataDir() + "/scripts/" + Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LettersTest, LettersMarksAndCase) {
  for (char32_t c : {U'a', U'Z', U'\u00E9', U'\u0915', U'\u093F', U'\u0BCD', U'\u05D0', U'\u4E00'})
    EXPECT_TRUE(IsLetterOrMark(c)) << uint32_t(c);
  for (char32_t c : {U'1', U' ', U'-', U'\u0964', U'\u200D', U'\u00AB', U'\U0001F600'})
    EXPECT_FALSE(IsLetterOrMark(c)) << uint32_t(c);
  EXPECT_EQ(FoldCase(U'A'), U'a');
  EXPECT_EQ(FoldCase(U'\u0531'), U'\u0561');  // Armenian capital Ayb
  EXPECT_EQ(FoldCase(U'\u03A3'), FoldCase(U'\u03C2'));
  EXPECT_EQ(FoldCase(U'\u0915'), U'\u0915');
}

TEST(LettersTest, CutsThatWouldSplitACluster) {
  struct TCase {
    char32_t Before, After;
    bool Joins;
  };
  const TCase cases[] = {
      {U'\u0915', U'\u093F', true},   // a vowel sign
      {U'\u0915', U'\u093C', true},   // a nukta
      {U'\u0915', U'\u200D', true},   // a joiner
      {U'\u094D', U'\u0937', true},   // a Devanagari virama links a conjunct
      {U'\u09CD', U'\u09B0', true},   // and a Bengali one
      {U'\u0D4D', U'\u0D30', true},   // and a Malayalam one
      {U'\u200D', U'\u0937', true},   // a half form asked for by a joiner
      {U'\u0BCD', U'\u0B9F', false},  // a Tamil pulli ends its syllable
      {U'\u0915', U'\u0916', false}, {U'\u093F', U'\u0915', false}, {U'\u094D', U' ', false},
      {U'e', U'\u0301', true},       {U'a', U'b', false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(JoinsCluster(c.Before, c.After), c.Joins)
        << std::hex << uint32_t(c.Before) << " " << uint32_t(c.After);
}

TEST(LettersTest, DominantScriptOfRealText) {
  const std::pair<const char*, const char*> cases[] = {
      {"hi.txt", "Deva"},          {"mr.txt", "Deva"}, {"bn.txt", "Beng"},
      {"ta.txt", "Taml"},          {"te.txt", "Telu"}, {"th.txt", "Thai"},
      {"ar.txt", "Arab"},          {"he.txt", "Hebr"}, {"mixed-en-ar.txt", "Latn"},
      {"mixed-ar-en.txt", "Arab"},
  };
  for (const auto& [file, script] : cases) {
    const std::string text = Sample(file);
    EXPECT_EQ(DominantScript(text), script) << file;
  }
  EXPECT_EQ(DominantScript(std::string_view("1234 ... !")), "");
  // Only the first letters are counted.
  EXPECT_EQ(DominantScript(std::string_view("abc \u0915\u0916\u0917\u0918"), 3), "Latn");
  EXPECT_EQ(DominantScript(std::u32string_view(U"\u0915\u093F abc \u0916\u0917\u0918")), "Deva");
}

}  // namespace
