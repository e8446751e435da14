#include "platform/encoding/CharInfo.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::string_view ScriptCode(char32_t Ch) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(UChar32(Ch), &status);
  if (U_FAILURE(status)) return "Zzzz";
  const char* name = uscript_getShortName(script);
  return name != nullptr ? std::string_view(name) : std::string_view("Zzzz");
}

namespace {

// The default-ignorable code points, read from ICU's set once: a bit for each
// character of the Basic Multilingual Plane, and a bit for each pair of
// leading UTF-8 bytes under which one of them is encoded. A wide line asks
// about every character it holds, so the question must cost a table read,
// not a property lookup.
class TIgnorables {
 public:
  TIgnorables() {
    UErrorCode status = U_ZERO_ERROR;
    const USet* set = u_getBinaryPropertySet(UCHAR_DEFAULT_IGNORABLE_CODE_POINT, &status);
    if (U_FAILURE(status) || set == nullptr) {
      // Without ICU's set, every character is asked about on its own.
      FPairs.AddAll();
      FAsk = true;
      return;
    }
    const int32_t n = uset_getItemCount(set);
    for (int32_t k = 0; k < n; ++k) {
      UChar32 first = 0, last = 0;
      status = U_ZERO_ERROR;
      // Items past the ranges are strings, which no single code point is.
      if (uset_getItem(set, k, &first, &last, nullptr, 0, &status) != 0) continue;
      for (UChar32 c = first; c <= last; ++c) {
        if (c < 0x10000) Set(FBmp, uint32_t(c));
        uint8_t bytes[U8_MAX_LENGTH];
        int32_t len = 0;
        U8_APPEND_UNSAFE(bytes, len, c);
        FPairs.Add(bytes[0], len > 1 ? bytes[1] : 0);
      }
    }
  }
  bool Has(char32_t Ch) const {
    if (FAsk) return Ask(Ch);
    if (Ch < 0x10000) return Get(FBmp, Ch);
    return FPairs.Has(uint8_t(0xF0 | Ch >> 18), uint8_t(0x80 | (Ch >> 12 & 0x3F))) && Ask(Ch);
  }
  const TUtf8Pairs& Pairs() const { return FPairs; }

 private:
  using TBits = std::array<uint64_t, 0x10000 / 64>;
  static void Set(TBits& Bits, uint32_t I) { Bits[I >> 6] |= uint64_t(1) << (I & 63); }
  static bool Get(const TBits& Bits, uint32_t I) { return (Bits[I >> 6] >> (I & 63) & 1) != 0; }
  static bool Ask(char32_t Ch) {
    return u_hasBinaryProperty(UChar32(Ch), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
  }

  TBits FBmp{};
  TUtf8Pairs FPairs;
  bool FAsk = false;
};

const TIgnorables& Ignorables() {
  static const TIgnorables ignorables;
  return ignorables;
}

}  // namespace

bool IsDefaultIgnorable(char32_t Ch) {
  // None lies below the soft hyphen, and most text is made of those.
  return Ch >= 0xAD && Ignorables().Has(Ch);
}

const TUtf8Pairs& DefaultIgnorableUtf8Pairs() {
  return Ignorables().Pairs();
}

size_t PlainUtf8Triples(const uint8_t* P, size_t N) {
  const TUtf8Pairs& pairs = Ignorables().Pairs();
  // Whether the plain triple at P[I] is a default-ignorable character.
  auto ignorable = [&pairs, P](size_t I) {
    return pairs.HasLead(P[I]) && pairs.Has(P[I], P[I + 1]) &&
           IsDefaultIgnorable(char32_t(P[I] & 0x0F) << 12 | char32_t(P[I + 1] & 0x3F) << 6 |
                              (P[I + 2] & 0x3F));
  };
  size_t i = 0;
#if defined(__SSE2__)
  // Five triples at a time: leads of E0 to EF at bytes 0, 3, 6, 9 and 12 of
  // a block, continuation bytes between them, none of the two leads whose
  // second byte has a narrower range (byte 15 belongs to what follows).
  constexpr unsigned Leads = 0x1249, Continuations = 0x6DB6, Group = 0x7FFF;
  const __m128i high2 = _mm_set1_epi8(char(0xC0)), high4 = _mm_set1_epi8(char(0xF0));
  const __m128i cont = _mm_set1_epi8(char(0x80)), lead = _mm_set1_epi8(char(0xE0));
  const __m128i narrow = _mm_set1_epi8(char(0xED));
  while (i + 16 <= N) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const auto c = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, high2), cont)));
    const auto l = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, high4), lead)));
    const auto x = unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lead), _mm_cmpeq_epi8(v, narrow))));
    if ((c & Group) != Continuations || (l & Group) != Leads || (x & Leads) != 0) break;
    for (size_t k = 0; k < 15; k += 3)
      if (ignorable(i + k)) return i + k;
    i += 15;
  }
#endif
  while (i + 3 <= N && IsPlainUtf8Triple(P + i) && !ignorable(i)) i += 3;
  return i;
}

bool IsCombiningMark(char32_t Ch) {
  // No mark comes before the combining diacritics block.
  return Ch >= 0x300 && (U_GET_GC_MASK(UChar32(Ch)) & U_GC_M_MASK) != 0;
}

char32_t SimpleUpperCase(char32_t Ch) {
  if (Ch < 0x80) return Ch >= U'a' && Ch <= U'z' ? Ch - 32 : Ch;
  return char32_t(u_toupper(UChar32(Ch)));
}

std::u32string DecodeUtf8(std::string_view Text) {
  std::u32string out;
  out.reserve(Text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(Text.data());
  const int32_t n = int32_t(std::min<size_t>(Text.size(), INT32_MAX));
  for (int32_t i = 0; i < n;) {
    UChar32 ch;
    U8_NEXT(p, i, n, ch);
    out += ch < 0 ? U'?' : char32_t(ch);
  }
  return out;
}

void AppendUtf8(std::string& Out, char32_t Ch) {
  if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) Ch = U'?';
  if (Ch < 0x80) {
    Out += char(Ch);
  } else if (Ch < 0x800) {
    Out += char(0xC0 | (Ch >> 6));
    Out += char(0x80 | (Ch & 0x3F));
  } else if (Ch < 0x10000) {
    Out += char(0xE0 | (Ch >> 12));
    Out += char(0x80 | ((Ch >> 6) & 0x3F));
    Out += char(0x80 | (Ch & 0x3F));
  } else {
    Out += char(0xF0 | (Ch >> 18));
    Out += char(0x80 | ((Ch >> 12) & 0x3F));
    Out += char(0x80 | ((Ch >> 6) & 0x3F));
    Out += char(0x80 | (Ch & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char32_t ch : Text) AppendUtf8(out, ch);
  return out;
}
