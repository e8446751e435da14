// The UTF-8 form of the one-line text: positions count characters as an
// 8-bit line does, the invisible ignorables take none, and random access
// through the sparse index reads what a walk from the start reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding/CharInfo.h"
#include "text/WideLine.h"

namespace {

std::string Utf8(char32_t Ch) {
  std::string s;
  if (Ch < 0x80) {
    s += char(Ch);
  } else if (Ch < 0x800) {
    s += char(0xC0 | (Ch >> 6));
    s += char(0x80 | (Ch & 0x3F));
  } else if (Ch < 0x10000) {
    s += char(0xE0 | (Ch >> 12));
    s += char(0x80 | ((Ch >> 6) & 0x3F));
    s += char(0x80 | (Ch & 0x3F));
  } else {
    s += char(0xF0 | (Ch >> 18));
    s += char(0x80 | ((Ch >> 12) & 0x3F));
    s += char(0x80 | ((Ch >> 6) & 0x3F));
    s += char(0x80 | (Ch & 0x3F));
  }
  return s;
}

TEST(WideLine, PositionsCountCharactersButNotIgnorables) {
  struct TCase {
    std::string Text;
    std::u32string Chars;            // what positions 1.. read
    std::vector<std::string> Bytes;  // each position's bytes
  };
  const TCase cases[] = {
      {"a\u200db", U"ab", {"a\u200d", "b"}},
      {"\ufeffabc", U"abc", {"\ufeffa", "b", "c"}},
      {"e\u0301!", U"e\u0301!", {"e", "\u0301", "!"}},
      {"\U0001F600\ufe0fx", U"\U0001F600x", {"\U0001F600\ufe0f", "x"}},
      {"a\xff"
       "b\xe4\xb8",
       U"a?b?",
       {"a", "?", "b", "?"}},
      {"\u200b\u200b", U"", {}},
      {"\u4e2d\u6587 \u3002", U"\u4e2d\u6587 \u3002", {"\u4e2d", "\u6587", " ", "\u3002"}},
  };
  for (const TCase& c : cases) {
    TWideLine line;
    line.SetText(c.Text);
    ASSERT_EQ(line.Length(), int32_t(c.Chars.size())) << c.Text;
    for (int32_t p = 1; p <= line.Length(); ++p) {
      EXPECT_EQ(line.CharAt(p), c.Chars[size_t(p - 1)]) << c.Text << " @" << p;
      EXPECT_EQ(line.Utf8Range(p, 1), c.Bytes[size_t(p - 1)]) << c.Text << " @" << p;
      EXPECT_EQ(line.PositionAt(line.ByteOffset(p)), p) << c.Text << " @" << p;
    }
    EXPECT_EQ(line.CharAt(0), U' ');
    EXPECT_EQ(line.CharAt(line.Length() + 1), U' ');
    // A text of ignorables alone has no position to hold them.
    if (line.Length() > 0) {
      EXPECT_EQ(line.Utf8Range(1, line.Length()), line.Text());
    }
  }
}

// A text many index steps long, with ignorables, marks and astral
// characters: every position read in any order gives what a walk from the
// start gives, and byte offsets and positions map both ways.
TEST(WideLine, RandomAccessReadsWhatAWalkReads) {
  const char32_t alphabet[] = {U'a',      U' ',          U'\u00e9', U'\u0416', U'\u4e2d',
                               U'\u3002', U'\u0301',     U'\u200d', U'\ufe0f', U'\U0001F600',
                               U'\u200b', U'\U00020000', U'\r',     U'\n'};
  std::string text;
  std::u32string expected;
  uint32_t seed = 7;
  // Runs of East Asian characters, which are counted a run at a time, with
  // the odd ignorable among them.
  const char32_t eastAsian[] = {U'\u4e2d', U'\u6587', U'\uff0c', U'\u3002',
                                U'\u3164', U'\u3042', U'\ufeff', U'\ud55c'};
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char32_t ch = alphabet[(seed >> 16) % std::size(alphabet)];
    text += Utf8(ch);
    if (!IsDefaultIgnorable(ch)) expected += ch;
    if ((seed >> 8) % 8 != 0) continue;
    for (uint32_t k = (seed >> 20) % 64; k > 0; --k) {
      seed = seed * 1103515245u + 12345u;
      const char32_t e = eastAsian[(seed >> 16) % (seed % 16 == 0 ? std::size(eastAsian) : 4)];
      text += Utf8(e);
      if (!IsDefaultIgnorable(e)) expected += e;
    }
  }
  TWideLine line;
  line.SetText(text);
  ASSERT_EQ(line.Length(), int32_t(expected.size()));
  ASSERT_GT(line.Length(), 10 * TWideLine::IndexStep);
  for (int32_t p = 1; p <= line.Length(); ++p) ASSERT_EQ(line.CharAt(p), expected[size_t(p - 1)]);
  for (int32_t p = line.Length(); p >= 1; p -= 37) {
    ASSERT_EQ(line.CharAt(p), expected[size_t(p - 1)]) << p;
    ASSERT_EQ(line.PositionAt(line.ByteOffset(p)), p) << p;
  }
  EXPECT_EQ(line.PositionAt(text.size()), line.Length() + 1);
}

}  // namespace
