#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The letters of a pattern set written in UTF-8 (Devanagari, Bengali, Tamil...),
// each numbered with a byte of its own, so that the set's patterns and the
// words it hyphenates become byte strings with one byte per character and
// run through the same hash, keys, margins and Liang rules as a set in a
// code page.
//
// The bytes a pattern file or the engine reads itself keep their meaning:
// the digits, ".", the quotes, the separators (up to the space) and the
// characters trimmed from a word's end, ")", ",", "-", ";". The other bytes
// number the letters, MaxLetters of them. Example: with an alphabet of
// "क" and "ि" only, "कि" maps to two bytes, "कि1क" to three bytes and the
// digit, and "x" to the byte of an unknown letter, which no key holds.
class TPatternAlphabet {
 public:
  // Letters a set may have: the bytes left once the engine's own and the
  // two for unknown characters are taken.
  static constexpr int32_t MaxLetters = 200;

  // The alphabet of a pattern block's characters: each one but the
  // engine's own bytes, case folded; nullopt when there are more than
  // MaxLetters.
  static std::optional<TPatternAlphabet> FromPatterns(std::u32string_view Block);

  // Text as bytes, one per character: an engine byte as itself, a character
  // of the alphabet (case folded) as its number, any other letter or mark as
  // the unknown letter, and anything else as the unknown non-letter.
  std::string Map(std::u32string_view Text) const;
  // Which bytes of a mapped text are letters (for the margins).
  const std::array<bool, 256>& LetterFlags() const { return FIsLetter; }
  // The number of letters numbered.
  int32_t Count() const { return int32_t(FCodes.size()); }
  // The script of most of its letters ("Deva" for Hindi or Marathi).
  std::string_view Script() const { return FScript; }

 private:
  TPatternAlphabet() = default;
  uint8_t Code(char32_t Ch) const;

  // Folded character and its byte, sorted by character.
  std::vector<std::pair<char32_t, uint8_t>> FCodes;
  std::array<bool, 256> FIsLetter{};
  std::string_view FScript;
};
