#include "text/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/encoding/CharInfo.h"
#include "platform/os/Exceptions.h"
#include "platform/os/FileStream.h"
#include "platform/os/Stream.h"
#include "text/OneLineText.h"
#include "text/WideLine.h"

namespace {

// Text positions are 32-bit and 1-based, so a text may hold at most
// 2^31 - 1 bytes.
constexpr int64_t MaxTextSize = std::numeric_limits<int32_t>::max();
// A loaded text is one byte shorter still: the layout and the language
// scoring step to the position after the last character, which must be a
// 32-bit number as well.
constexpr int64_t MaxLoadSize = MaxTextSize - 1;

struct TSearchTables {
  uint8_t Fold[256];
  uint8_t Identity[256];
  TSearchTables() {
    for (int c = 0; c < 256; ++c) Identity[c] = Fold[c] = uint8_t(c);
    for (int c = 'a'; c <= 'z'; ++c) Fold[c] = uint8_t(c - 32);
    for (int c = 224; c <= 255; ++c) Fold[c] = uint8_t(c - 32);
    Fold[184] = 168;
  }
};

const TSearchTables& Tables() {
  static const TSearchTables tables;
  return tables;
}

std::string ReadAll(auto& Stream, const std::string& What) {
  int64_t size = Stream.Size();
  if (size > MaxLoadSize)
    throw EFileStreamError(What + " is too large: a text must be shorter than 2147483647 bytes.");
  std::string s(size_t(size), '\0');
  if (size > 0) Stream.ReadBuffer(s.data(), size);
  return s;
}

// The bytes b with Table[b] == Value; false when there are more than two
// (never for the two tables above, whose folding pairs at most two bytes).
bool Preimage(const uint8_t* Table, uint8_t Value, uint8_t& A, uint8_t& B) {
  int n = 0;
  for (int c = 0; c < 256; ++c) {
    if (Table[c] != Value) continue;
    if (n == 0)
      A = B = uint8_t(c);
    else if (n == 1)
      B = uint8_t(c);
    else
      return false;
    ++n;
  }
  return n > 0;
}

// Does the pattern (already mapped through Table) stand at Text?
inline bool MatchAt(const uint8_t* Text, const uint8_t* Mapped, size_t Len, const uint8_t* Table,
                    bool Identity) {
  if (Identity) return std::memcmp(Text, Mapped, Len) == 0;
  for (size_t k = 0; k < Len; ++k)
    if (Table[Text[k]] != Mapped[k]) return false;
  return true;
}

// The first index i in [From, To] (0-based candidate starts) where the
// pattern matches, or -1. Candidates are filtered sixteen at a time on the
// pattern's first and last byte (in every spelling the table folds
// together), and only survivors are compared in full; the order of the
// candidates is the plain scan's, so the result is the same.
int64_t ScanForward(const uint8_t* Text, int64_t From, int64_t To, const uint8_t* Mapped,
                    size_t Len, const uint8_t* Table, bool Identity) {
  uint8_t f1 = 0, f2 = 0, l1 = 0, l2 = 0;
  const bool filter =
      Preimage(Table, Mapped[0], f1, f2) && Preimage(Table, Mapped[Len - 1], l1, l2);
  if (!filter) {
    // A byte with no preimage can never match.
    uint8_t a = 0, b = 0;
    if (!Preimage(Table, Mapped[0], a, b) || !Preimage(Table, Mapped[Len - 1], a, b)) return -1;
    for (int64_t i = From; i <= To; ++i)
      if (MatchAt(Text + i, Mapped, Len, Table, Identity)) return i;
    return -1;
  }
  int64_t i = From;
#if defined(__SSE2__)
  const __m128i vf1 = _mm_set1_epi8(char(f1)), vf2 = _mm_set1_epi8(char(f2));
  const __m128i vl1 = _mm_set1_epi8(char(l1)), vl2 = _mm_set1_epi8(char(l2));
  const uint8_t* lastByte = Text + (Len - 1);
  for (; i + 15 <= To; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lastByte + i));
    __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, vf1), _mm_cmpeq_epi8(x, vf2)),
                                _mm_or_si128(_mm_cmpeq_epi8(y, vl1), _mm_cmpeq_epi8(y, vl2)));
    unsigned mask = unsigned(_mm_movemask_epi8(hit));
    while (mask != 0) {
      int64_t at = i + __builtin_ctz(mask);
      if (MatchAt(Text + at, Mapped, Len, Table, Identity)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= To; ++i) {
    uint8_t c = Text[i];
    if ((c == f1 || c == f2) && MatchAt(Text + i, Mapped, Len, Table, Identity)) return i;
  }
  return -1;
}

}  // namespace

const uint8_t* SearchTable(bool CaseSensitive) {
  return CaseSensitive ? Tables().Identity : Tables().Fold;
}

void LoadStreamToString(TFileStream& Stream, std::string& S) {
  std::string s = ReadAll(Stream, "File \"" + Stream.FileName() + "\"");
  S.swap(s);
}

void LoadStreamToString(TStream& Stream, std::string& S) {
  std::string s = ReadAll(Stream, "Stream");
  S.swap(s);
}

std::string LoadFileToString(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  std::string s;
  LoadStreamToString(stream, s);
  return s;
}

std::string WithTrailingChar(const std::string& S, char C) {
  if (!S.empty() && S.back() == C) return S;
  return S + C;
}

int32_t SearchText(const std::string& Pattern, const std::string& Text, int32_t Start,
                   bool Backward, bool CaseSensitive) {
  int32_t last = int32_t(std::min<int64_t>(int64_t(Text.size()), MaxTextSize));
  return SearchTextIn(Pattern, Text, Start, last, Backward, CaseSensitive);
}

int32_t SearchTextFolded(const std::string& Pattern, const std::string& Text, int32_t Start,
                         const std::array<uint8_t, 256>& Fold) {
  if (Pattern.empty()) return 0;
  const int64_t len = int64_t(Pattern.size());
  const int64_t maxStart = std::min<int64_t>(int64_t(Text.size()), MaxTextSize) - len + 1;
  if (Start < 1 || Start > maxStart) return 0;
  std::string mapped(Pattern);
  for (char& c : mapped) c = char(Fold[uint8_t(c)]);
  const int64_t at =
      ScanForward(reinterpret_cast<const uint8_t*>(Text.data()), Start - 1, maxStart - 1,
                  reinterpret_cast<const uint8_t*>(mapped.data()), size_t(len), Fold.data(), false);
  return at < 0 ? 0 : int32_t(at + 1);
}

int32_t SearchTextIn(const std::string& Pattern, const std::string& Text, int32_t Start,
                     int32_t Last, bool Backward, bool CaseSensitive) {
  const uint8_t* table = SearchTable(CaseSensitive);
  if (Pattern.empty()) return 0;
  const int64_t len = int64_t(Pattern.size());
  // Never look past the text, whatever Last the caller gives.
  const int64_t last = std::min<int64_t>({int64_t(Last), int64_t(Text.size()), MaxTextSize});
  const int64_t maxStart = last - len + 1;
  int64_t s = Start;
  if (Backward && s + len - 1 > last) s = maxStart;
  if (s < 1 || s > maxStart) return 0;

  std::string mapped(Pattern);
  for (char& c : mapped) c = char(table[uint8_t(c)]);
  const auto* text = reinterpret_cast<const uint8_t*>(Text.data());
  const auto* pat = reinterpret_cast<const uint8_t*>(mapped.data());

  if (!Backward) {
    int64_t at = ScanForward(text, s - 1, maxStart - 1, pat, size_t(len), table, CaseSensitive);
    return at < 0 ? 0 : int32_t(at + 1);
  }
  for (; s >= 1; --s)
    if (table[text[s - 1]] == pat[0] &&
        MatchAt(text + s - 1, pat, size_t(len), table, CaseSensitive))
      return int32_t(s);
  return 0;
}

int32_t SearchWideText(const std::string& Pattern, const TOneLineText& Text, int32_t Start) {
  std::u32string pattern;
  for (char32_t ch : DecodeUtf8(Pattern))
    if (!IsDefaultIgnorable(ch)) pattern += SimpleUpperCase(ch);
  if (pattern.empty() || !Text.Wide()) return 0;
  const TWideLine& line = Text.WideLine();
  const std::string& text = line.Text();
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = int32_t(std::min<size_t>(text.size(), INT32_MAX));
  // The next character at byte I that takes a position, I moved past it;
  // U+0000 at the end.
  // The line's text is well-formed UTF-8.
  auto next = [&](int32_t& I) -> char32_t {
    while (I < n) {
      const uint8_t b = p[I];
      const int32_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = len == 1 ? b : char32_t(b & (0x7F >> len));
      for (int32_t k = 1; k < len && I + k < n; ++k) c = c << 6 | (p[I + k] & 0x3F);
      I += len;
      if (c < 0xAD || !IsDefaultIgnorable(c)) return c == U'\r' || c == U'\n' ? U' ' : c;
    }
    return 0;
  };
  int32_t pos = std::max(Start, 1);
  if (pos > line.Length()) return 0;
  int32_t at = int32_t(line.ByteOffset(pos));
  for (; pos <= line.Length(); ++pos) {
    int32_t i = at;
    const char32_t first = next(i);
    if (SimpleUpperCase(first) == pattern[0] && !IsCombiningMark(first)) {
      int32_t j = i;
      size_t k = 1;
      while (k < pattern.size() && SimpleUpperCase(next(j)) == pattern[k]) ++k;
      if (k == pattern.size()) return pos;
    }
    at = i;
  }
  return 0;
}
