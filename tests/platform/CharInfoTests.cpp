// The character questions a wide line asks for every character it holds are
// answered from tables; they must give ICU's answers, and the scans of
// UTF-8 that skip work must accept and count exactly what a plain
// sequence-by-sequence reading does.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"

namespace {

TEST(CharInfo, IgnorablesAreIcusForEveryCodePoint) {
  const TUtf8Pairs& pairs = DefaultIgnorableUtf8Pairs();
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool icu = u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    ASSERT_EQ(IsDefaultIgnorable(char32_t(c)), icu) << std::hex << c;
    if (!icu) continue;
    // The pair of leading bytes of every ignorable is in the set.
    uint8_t b[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(b, n, c);
    ASSERT_TRUE(pairs.HasLead(b[0]) && pairs.Has(b[0], b[1])) << std::hex << c;
  }
}

// What a reading one sequence at a time, with ICU's own macro, says about a
// byte string: whether it is well-formed, and how many bytes from its start
// are characters of three bytes led by E1 to EC, EE or EF that are not
// ignorable.
struct TReference {
  bool Valid = true;
  size_t Triples = 0;
};
TReference Reference(const std::string& S) {
  TReference r;
  const auto* p = reinterpret_cast<const uint8_t*>(S.data());
  const auto n = int32_t(S.size());
  bool inRun = true;
  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) r.Valid = false;
    const bool triple = c >= 0 && i - start == 3 && p[start] != 0xE0 && p[start] != 0xED &&
                        !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    if (inRun && triple)
      r.Triples += 3;
    else
      inRun = false;
  }
  return r;
}

TEST(CharInfo, FastUtf8ScansAgreeWithASequenceBySequenceReading) {
  // Three-byte characters of every kind (the narrower second bytes after
  // E0 and ED, ignorables among them), and what breaks a run: ASCII, two
  // and four bytes, stray, cut and overlong sequences, surrogates.
  const std::string pieces[] = {
      "\u4e2d",   "\u6587", "\u3002",          "\uff0c",   "\u0915",  // E0 A4 95
      "\ud55c",   "\u200b", "\ufeff",          "\u3164",   "\ufe0f",       "\u2060",
      "a",        "\u00e9", "\U0001F600",      "\xe4\xb8", "\xed\xa0\x80", "\xe0\x80\xaf",
      "\xc0\xaf", "\x80",   "\xf4\x90\x80\x80"};
  uint32_t seed = 11;
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int length = 1 + round % 40;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Mostly the first few (plain CJK), so that long runs occur.
      const uint32_t r = (seed >> 16) % 100;
      const size_t piece = r < 70 ? r % 4 : r % std::size(pieces);
      s += pieces[piece];
    }
    const TReference ref = Reference(s);
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    ASSERT_EQ(IsValidUtf8(s.data(), s.size()), ref.Valid) << s;
    ASSERT_EQ(PlainUtf8Triples(p, s.size()), ref.Triples) << s;
  }
}

}  // namespace
