#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A one-line text kept as UTF-8, for texts whose characters fit no
// single-byte code page. Positions count characters from 1 as in an 8-bit
// line: one per code point, except the default-ignorable ones (ZWJ, ZWNJ,
// ZWSP, variation selectors, U+FEFF...), which an 8-bit line cannot hold.
// They stay in the text, for the shaping of what follows, but take no
// position: each belongs to the position before it (those at the very start
// to position 1). So a stored position names the same character whichever
// form a text is held in.
//
// Random access goes through a sparse index (the byte offset of every
// IndexStep-th position, 0.5 % to 1.5 % of the text) and sequential access
// through a one-entry cursor, so the layout reads on at a few nanoseconds a
// character with no UTF-32 copy of the book.
//
// Not thread-safe: the cursor moves on reads.
class TWideLine {
 public:
  static constexpr int32_t IndexStep = 256;
  // How far back the cursor steps rather than starting again from the index.
  static constexpr int32_t BackSteps = 8;

  // Installs normalised UTF-8; an ill-formed byte becomes "?" (its own
  // position), so the text can always be read.
  void SetText(std::string Utf8);
  const std::string& Text() const { return FText; }
  int32_t Length() const { return FLength; }
  bool InRange(int32_t Pos) const { return Pos >= 1 && Pos <= FLength; }

  // The character at Pos (its first code point); U+0020 outside the text.
  char32_t CharAt(int32_t Pos) const;
  // Where Pos starts in Text (the text's size for Length() + 1 and beyond,
  // 0 for positions before 1).
  size_t ByteOffset(int32_t Pos) const;
  // The UTF-8 of Count positions from Pos, the ignorables that belong to
  // them included.
  std::string_view Utf8Range(int32_t Pos, int32_t Count) const;
  // The position whose bytes hold byte Offset of Text (Length() + 1 at and
  // past the end).
  int32_t PositionAt(size_t Offset) const;

 private:
  // Counts the positions of FText and indexes them; false, with nothing
  // counted, when FText is not well-formed UTF-8.
  bool Index();
  // Moves the cursor to Pos (1..Length) and returns its byte offset.
  size_t Seek(int32_t Pos) const;
  // The first offset from At that does not hold an ignorable.
  size_t SkipIgnorables(size_t At) const;

  std::string FText;
  int32_t FLength = 0;
  std::vector<uint32_t> FIndex;  // FIndex[k]: byte offset of position k * IndexStep + 1
  mutable int32_t FCursorPos = 1;
  mutable size_t FCursorOffset = 0;
};
