#pragma once

#include <cstdint>
#include <string>

#include "text/Buffers.h"

// What the line layout needs of a hyphenation pattern set. The layout holds
// a pointer to one (nullptr: no hyphenation) and never owns it.
class TAbstractHyphenator {
 public:
  virtual ~TAbstractHyphenator() = default;
  // Appends to Positions, in ascending order, the 1-based points where a
  // hyphen may stand before that character of Word, keeping at least MinLeft
  // characters before and MinRight after each point; returns their number.
  // "hyphen" with MinLeft = MinRight = 2 may give 3 (hy-phen).
  virtual int32_t Hyphenate(const std::string& Word, TLongBuffer& Positions, int32_t MinLeft,
                            int32_t MinRight) = 0;
  // Whether Word is UTF-8, one character a position (a set whose patterns
  // are in UTF-8), rather than one byte of a code page a position.
  virtual bool TakesUtf8() const { return false; }
};
