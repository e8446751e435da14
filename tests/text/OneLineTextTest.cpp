#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/OneLineText.h"

namespace {

using namespace std::string_literals;

TEST(NormalizeTextTest, Cases) {
  struct TRow {
    std::string Source;
    bool Keep;
    std::string Expected;
  };
  const TRow rows[] = {
      {"  Hello,\t\tworld \r\n  next\r\n", true, "Hello, world \r\n next\r\n"},
      {"  Hello,\t\tworld \r\n  next\r\n", false, "Hello, world next "},
      {"a\t\r\nb", true, "a \r\nb"},
      {"a\t\r\nb", false, "a b"},
      {" \t\x01\x0B\x0C\x1F  ", true, ""},
      {"\r\n", false, ""},
      {"a\0\0b"s, true, "a\0\0b"s},
      {"\0 "s, true, "\0 "s},
      {"a   ", true, "a "},
      {"\r\r\n\n", true, "\r\r\n\n"},
      {"x\x7F\xFF\xA0!", true, "x\x7F\xFF\xA0!"},
      {"", true, ""},
  };
  for (const TRow& r : rows) {
    std::string out = "stale";
    NormalizeText(r.Source, r.Keep, out);
    EXPECT_EQ(out, r.Expected) << "keep " << r.Keep << " source \"" << r.Source << '"';
  }
  // Destination and source may be the same string.
  std::string s = "  a  b  ";
  NormalizeText(s, true, s);
  EXPECT_EQ(s, "a b ");
}

// The rule applied byte by byte, against the real routine on long random
// texts dense in runs, NULs, line breaks and high bytes.
TEST(NormalizeTextTest, AgreesWithTheByteRule) {
  std::mt19937 rng(99);
  const std::string alphabet = "ab  \t\r\n\x01\x1F\x20\x21\0\xFF\x80"s;
  for (int round = 0; round < 200; ++round) {
    std::string src;
    const int n = int(rng() % 200);
    // Some texts with few separators, so that whole blocks pass untouched.
    const bool sparse = round % 2 == 0;
    for (int i = 0; i < n; ++i)
      src += sparse && rng() % 8 != 0 ? char('c' + rng() % 3) : alphabet[rng() % alphabet.size()];
    for (bool keep : {true, false}) {
      std::string expected;
      bool prev = true;
      for (char c : src) {
        const uint8_t b = uint8_t(c);
        const bool sep = (b >= 1 && b <= 32) && (!keep || (b != 10 && b != 13));
        if (!sep)
          expected += c;
        else if (!prev)
          expected += ' ';
        prev = sep;
      }
      std::string out(500, 'x');  // a larger old block is reused
      NormalizeText(src, keep, out);
      ASSERT_EQ(out, expected) << "round " << round << " keep " << keep;
    }
  }
}

TEST(OneLineTextTest, KindsAndCharacters) {
  TOneLineText t;
  t.SetText("x\r\n\r\ny");
  ASSERT_EQ(t.Line(), "x\r\n\r\ny");
  const TCharKind kinds[] = {ckTextStart, ckLineBreak, ckMoreBreak,
                             ckMoreBreak, ckMoreBreak, ckNormal};
  const char chars[] = {'x', ' ', ' ', ' ', ' ', 'y'};
  for (int32_t p = 1; p <= 6; ++p) {
    TCharKind k;
    EXPECT_EQ(t.GetChar(p, k), chars[p - 1]) << p;
    EXPECT_EQ(k, kinds[p - 1]) << p;
    EXPECT_EQ(t.CharAt(p), chars[p - 1]) << p;
  }
  for (int32_t p : {0, 7, -1}) {
    EXPECT_FALSE(t.InRange(p));
    EXPECT_EQ(t.CharAt(p), ' ');
  }
  EXPECT_TRUE(t.InRange(1));
  EXPECT_TRUE(t.InRange(6));

  // Position 1 is the text start even when it holds a line break.
  t.SetText("\r\nz");
  TCharKind k;
  EXPECT_EQ(t.GetChar(1, k), ' ');
  EXPECT_EQ(k, ckTextStart);
  EXPECT_EQ(t.GetChar(2, k), ' ');
  EXPECT_EQ(k, ckMoreBreak);

  t.SetText(" \t ");
  EXPECT_EQ(t.Length(), 0);
  EXPECT_FALSE(t.InRange(1));
}

}  // namespace
