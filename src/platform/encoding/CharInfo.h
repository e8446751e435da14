#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What Unicode says about one character, for the layout and the font engine.

// The character's script as its ISO 15924 code ("Latn", "Hani", "Hira",
// "Geor"...); "Zyyy" for characters shared by scripts (digits, punctuation,
// symbols, emoji) and "Zinh" for marks that take their base's script.
std::string_view ScriptCode(char32_t Ch);

// Default-ignorable code points (ZWJ, ZWNJ, ZWSP, variation selectors,
// U+FEFF, the invisible operators...): they draw nothing and take no place of
// their own in a line, but stay in the text for what follows them.
bool IsDefaultIgnorable(char32_t Ch);

// A set of pairs of leading UTF-8 bytes, one bit each.
class TUtf8Pairs {
 public:
  // Whether some pair starts with Lead: most leading bytes start none.
  bool HasLead(uint8_t Lead) const { return (FLeads[Lead >> 6] >> (Lead & 63) & 1) != 0; }
  bool Has(uint8_t Lead, uint8_t Next) const {
    const uint32_t i = uint32_t(Lead) << 8 | Next;
    return (FBits[i >> 6] >> (i & 63) & 1) != 0;
  }
  void Add(uint8_t Lead, uint8_t Next) {
    const uint32_t i = uint32_t(Lead) << 8 | Next;
    FBits[i >> 6] |= uint64_t(1) << (i & 63);
    FLeads[Lead >> 6] |= uint64_t(1) << (Lead & 63);
  }
  void AddAll() {
    FBits.fill(~uint64_t(0));
    FLeads.fill(~uint64_t(0));
  }

 private:
  std::array<uint64_t, 0x10000 / 64> FBits{};
  std::array<uint64_t, 4> FLeads{};
};
// The pairs of leading bytes under which UTF-8 may encode a default-ignorable
// code point (a pair not in it surely does not): a scan of UTF-8 decodes only
// the few sequences that start with one of them.
const TUtf8Pairs& DefaultIgnorableUtf8Pairs();

// Combining marks (general category Mn, Mc or Me): they stand on the
// character before them and make one cell with it.
bool IsCombiningMark(char32_t Ch);

// The character upper-cased on its own (simple case mapping: "ß" stays).
char32_t SimpleUpperCase(char32_t Ch);

// The length of the well-formed UTF-8 sequence at P (N bytes left, at least
// one), or 0 when it is ill-formed there (a stray or overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short). Inline: scans of
// whole books call it for every character.
inline size_t WellFormedUtf8Length(const uint8_t* P, size_t N) {
  const uint8_t b = P[0];
  if (b < 0x80) return 1;
  auto cont = [P](size_t K) { return (P[K] & 0xC0) == 0x80; };
  if (b < 0xC2) return 0;
  if (b < 0xE0) return N >= 2 && cont(1) ? 2 : 0;
  if (b < 0xF0) {
    if (N < 3 || !cont(1) || !cont(2)) return 0;
    if ((b == 0xE0 && P[1] < 0xA0) || (b == 0xED && P[1] > 0x9F)) return 0;
    return 3;
  }
  if (b < 0xF5) {
    if (N < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if ((b == 0xF0 && P[1] < 0x90) || (b == 0xF4 && P[1] > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

// Whether the four bytes from P start a three-byte sequence with a lead of
// E1 to EC or EE to EF (two continuation bytes follow, and no narrower
// second-byte range applies): most characters of East Asian text, checked
// with one word. The three bytes must be readable.
inline bool IsPlainUtf8Triple(const uint8_t* P) {
  const uint32_t w = uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16;
  return (w & 0xC0C0F0) == 0x8080E0 && P[0] != 0xE0 && P[0] != 0xED;
}

// How many bytes from P (N left) hold plain triples (IsPlainUtf8Triple) back
// to back, none of them a default-ignorable character: a multiple of three,
// each triple one character that takes a position of its own.
size_t PlainUtf8Triples(const uint8_t* P, size_t N);

// UTF-8 as code points; each ill-formed byte is "?".
std::u32string DecodeUtf8(std::string_view Text);
// Code points as UTF-8; a surrogate or a value past U+10FFFF is "?".
std::string EncodeUtf8(std::u32string_view Text);
// One code point appended as UTF-8, by the same rule.
void AppendUtf8(std::string& Out, char32_t Ch);
