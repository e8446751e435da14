#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/Reading.h"

// A place in a text that survives reading the text another way: in another
// encoding, into another code page, or with its wrapped lines joined or not.
//
// Normalising a text only rewrites separators (bytes 1 to 32), and every
// other byte keeps its order, so a place is counted in those bytes: the
// number of non-separators before it. Between two readings of the same
// source the count is carried through the source's byte offset.
struct TTextPlace {
  int64_t NonSeparators = 0;
  // The place is on the separators standing before the next non-separator.
  bool AtSeparator = false;
};

// The place of position Pos (from 1) of Line.
TTextPlace PlaceInLine(const std::string& Line, int32_t Pos);
// The position in Line of Place; past the last non-separator it is the
// line's last position (1 for an empty line).
int32_t PositionInLine(const std::string& Line, const TTextPlace& Place);

// The byte offset in Source of the character that holds Place when Source is
// read as Reading (what the decoder reported for it); Source's size when the place lies past its
// end.
int64_t SourceOffsetOfPlace(const std::string& Source, const TReading& Reading,
                            const TTextPlace& Place);
// The place, in Source read as Reading, of the character that holds byte
// Offset; AtSeparator is passed through (whether the place
// stood on the separator before that character).
TTextPlace PlaceAtSourceOffset(const std::string& Source, const TReading& Reading, int64_t Offset,
                               bool AtSeparator);
// PlaceAtSourceOffset for each of Offsets, in one walk over Source when they
// go up; the places stand on characters, not on separators before them.
std::vector<TTextPlace> PlacesAtSourceOffsets(const std::string& Source, const TReading& Reading,
                                              const std::vector<int64_t>& Offsets);
