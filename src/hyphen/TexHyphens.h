#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hyphen/PatternAlphabet.h"
#include "hyphen/StringHash.h"
#include "platform/encoding/Nls.h"
#include "text/Buffers.h"
#include "text/Hyphenator.h"

// One step of a pattern: Skip pattern letters after the previous step (or
// the pattern's start), then the TeX digit Value (0 to 9).
struct TTexStep {
  uint8_t Skip;
  uint8_t Value;
};

constexpr int32_t MaxPatternSteps = 5;

// The code page of a pattern set written in UTF-8 (a file whose first line is
// "% encoding: utf-8"): its letters are its own alphabet's.
constexpr TCodePage CodePageUtf8 = 65001;

// A pattern such as ".ach4": its letters ".ach" (every character but the
// digits) sit in the letter pool at KeyStart, KeyLen of them; its steps are
// (4, 4) and the closing step (0, 0). At most MaxPatternSteps are kept.
struct TTexPattern {
  uint8_t Count;
  TTexStep Steps[MaxPatternSteps];
  int32_t KeyStart;
  int16_t KeyLen;
};

// Removes "%" comments: a comment runs to its line feed and takes that line
// feed and every CR or LF right after it, so the lines around it join; a
// "%" with no line feed after it goes alone.
std::string StripTexComments(const std::string& Text);
// What lies between the first "\patterns{" and the first "}" after it;
// false when either is missing.
bool ExtractPatterns(const std::string& Text, std::string& Block);
// Tokens of a pattern block: bytes 1..32 separate, a byte 0 ends the text,
// and an apostrophe or double quote opens a stretch in which nothing
// separates (the quotes stay in the token). The views point into Block.
std::vector<std::string_view> SplitPatterns(std::string_view Block);
// Table[c]: byte c is a letter in the code page.
void BuildLetterFlags(TCodePage CodePage, bool (&Table)[256]);
// Makes a pattern file's text ready for a set: a file in a non-Windows
// encoding is converted into the Windows code page of its script. Returns
// the code page of the set to load it into: the one the file names
// (CodePageUtf8 for a file in UTF-8, which stays as it is), else
// LocaleCodePage.
TCodePage DecodePatternFile(std::string& Text, TCodePage LocaleCodePage);
// The encoding a pattern file names on its first line, a comment TeX skips
// ("% encoding: windows-1251"); nullptr when it names none (the file is then
// in the user's code page) or names UTF-8.
const TByteEncoding* PatternFileEncoding(const std::string& Text);
// Whether a pattern file's first line says it is in UTF-8 ("% encoding: utf-8").
bool PatternFileIsUtf8(const std::string& Text);
// Lead: non-letters at the front of Word; Span: letters from there up to
// the last letter.
void MeasureLetters(const char* Word, int32_t Len, const bool (&IsLetter)[256], int32_t& Lead,
                    int32_t& Span);

// One set of TeX hyphenation patterns, hyphenating by Liang's method as TeX
// does (inter-letter values, the highest wins, odd allows a break), with
// these choices of our own:
//  - a substring that starts at the first letter is looked up only with the
//    leading dot, one that ends at the last letter only with the trailing
//    dot: ".ab1x" breaks "abxy" as ab-xy, "ab1x" never does;
//  - trailing spaces and ")", ",", "-", "." and ";" are ignored;
//  - the margins count letters, so leading or trailing punctuation widens
//    them;
//  - positions are 1-based: "xaby" with the pattern "a1b" gives 3 (xa-by).
//
// Letter case does not matter (the code page's upper-case map). Not re-entrant:
// one set hyphenates one word at a time.
//
// A set made for CodePageUtf8 reads its file and its words in UTF-8: the
// characters of its patterns become its alphabet (TPatternAlphabet), and a
// word is mapped through that alphabet, one byte per character, before the
// same method runs; positions and margins count characters (code points),
// and a break that would split a cluster (before a mark, after a linking
// virama) is dropped.
class TTexHyphens : public TTypedBuffer<TTexPattern>, public TAbstractHyphenator {
 public:
  // A set for words in CodePage: its letters and letter case are those of
  // the code page.
  explicit TTexHyphens(TCodePage CodePage);
  ~TTexHyphens() override;

  // Replaces the set by the patterns of a file's text when the text holds a
  // pattern block; leaves it as it was otherwise. False when a set in UTF-8
  // is refused because its patterns have more letters than an alphabet can
  // number (TPatternAlphabet::MaxLetters): the set is then empty.
  bool LoadFromText(const std::string& Text);
  // Replaces the set by these tokens, one pattern each. A token whose
  // lengths the record cannot hold (more than 255 letters before a step,
  // more than 32767 letters in all) is left out.
  void LoadPatterns(const std::vector<std::string_view>& Tokens);

  // Appends the break positions of Word (1-based, ascending: a hyphen may
  // stand before that character) and returns Positions' count.
  int32_t Hyphenate(const std::string& Word, TLongBuffer& Positions, int32_t MinLeft,
                    int32_t MinRight) override;
  bool TakesUtf8() const override { return FCodePage == CodePageUtf8; }
  int32_t HyphenateChars(const char* Word, int32_t Len, int32_t MinLeft, int32_t MinRight,
                         bool OneBased, TLongBuffer& Positions);

  // The HashGetStrProc of the hash: the letters of record Item.
  void GetPatternKey(int32_t Item, const char*& Key, int32_t& KeyLen);

  TStringHash& Hash() { return *FHash; }
  const TCharBuffer& Letters() const { return *FLetters; }
  const bool (&IsLetter() const)[256] { return FIsLetter; }
  TCodePage CodePage() const { return FCodePage; }
  // Whether every pattern letter is ASCII: such a set suits a text in any
  // single-byte code page. Never for a set in UTF-8.
  bool AsciiOnly() const;
  // The script of a set in UTF-8 ("Deva", "Taml"...), from its letters;
  // empty for a set in a code page.
  std::string_view Script() const { return FAlphabet ? FAlphabet->Script() : std::string_view(); }
  // The longest key: no lookup of a longer one can match.
  int32_t MaxKeyLen() const { return FMaxKeyLen; }

 private:
  void ApplyPattern(int32_t Record, int32_t Base);
  // FValues and FMaxIndex for the word's Len characters (trimmed, > 0).
  void FindInterLetterValues(const char* Word, int32_t Len);
  // Applies every pattern whose key occurs in the dotted word, whose bytes
  // (mapped through the case map, 0 and Len + 1 being the dots) m gives.
  template <class TBytes>
  void ApplyMatchingPatterns(const TBytes& m, int32_t Len);
  // Drops the breaks from First on that the margins, widened by the
  // word's leading and trailing non-letters, do not allow.
  void KeepInsideMargins(const char* Word, int32_t Len, int32_t MinLeft, int32_t MinRight,
                         int32_t First, TLongBuffer& Positions);

  // The positions of a word of a set in UTF-8, as Hyphenate gives them.
  int32_t HyphenateUtf8(const std::string& Word, TLongBuffer& Positions, int32_t MinLeft,
                        int32_t MinRight);

  std::unique_ptr<TCharBuffer> FLetters;
  // Set once a set in UTF-8 has loaded its patterns.
  std::optional<TPatternAlphabet> FAlphabet;
  std::unique_ptr<TStringHash> FHash;
  TCodePage FCodePage;
  bool FIsLetter[256] = {};

  // The letter pool and the word mapped through the hash's case map, so a
  // lookup hashes and compares plain bytes.
  std::vector<uint8_t> FMappedLetters;
  std::vector<uint8_t> FMappedWord;
  // Inter-letter values; Values[p] is the gap before word character p - 2.
  // Grows with the word; given back after a very long one.
  std::vector<uint8_t> FValues;
  int32_t FMaxIndex = -1;
  int32_t FMaxKeyLen = 0;
  // A bit for the CRC register of every prefix of every key (a Bloom filter
  // with one probe). A clear bit proves that no key starts with the bytes
  // looked at so far, so no longer key from that start can match.
  // Until patterns are loaded every bit is set: nothing is ruled out.
  std::vector<uint64_t> FPrefixBits{~uint64_t(0)};
  uint32_t FPrefixShift = 26;

  void BuildPrefixFilter();
  // The filter bit of a prefix's hash register: 2^32 divided by the golden
  // ratio spreads the registers evenly over the top bits (Fibonacci hashing).
  uint32_t PrefixBit(uint32_t Register) const { return (Register * 0x9E3779B1u) >> FPrefixShift; }
  bool MayBePrefix(uint32_t Register) const {
    const uint32_t bit = PrefixBit(Register);
    return (FPrefixBits[bit >> 6] >> (bit & 63)) & 1;
  }
};
