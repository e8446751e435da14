#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding/TextDirection.h"

// Right-to-left text and runs of the other direction inside a line, placed
// by the Unicode bidirectional algorithm. Indexes count code points of the
// text given, from 0.

// How many strong characters DetectDirection looks at.
constexpr int32_t DirectionSampleSize = 65536;

// The direction a whole text is read in: right to left when, among its
// first DirectionSampleSize strong characters, the right-to-left ones
// (Hebrew, Arabic, Syriac, Thaana, N'Ko...) outnumber the left-to-right
// ones; left to right otherwise, and for a text with no strong character.
// A majority rather than the first strong character, so that a Hebrew book
// whose front matter is in English, or an English one that opens with an
// Arabic epigraph, still gets its own direction. A text is UTF-8; an
// ill-formed byte counts as no character.
TTextDirection DetectDirection(std::string_view Utf8);
TTextDirection DetectDirection(std::u32string_view Text);
// The same for an 8-bit text in a single-byte code page (a Hebrew text in
// windows-1255, an Arabic one in windows-1256); code page 65001 is UTF-8.
TTextDirection DetectDirection(std::string_view Text, uint32_t CodePage);

// A stretch of a line at one embedding level: the code points [Start,
// Start + Count) of the line, shown left to right (tdLeftToRight) or right to
// left (tdRightToLeft).
struct TBidiRun {
  int32_t Start;
  int32_t Count;
  TTextDirection Direction;

  bool operator==(const TBidiRun& Other) const {
    return Start == Other.Start && Count == Other.Count && Direction == Other.Direction;
  }
};

// The runs of one line (a paragraph: no paragraph separator inside) in the
// order they stand on the screen, from the left, for a paragraph of base
// direction Base. Explicit embedding controls keep their places in the runs.
// An empty line has no runs.
std::vector<TBidiRun> VisualRuns(std::u32string_view Line, TTextDirection Base);

// The stretches of a line set in the other direction from its paragraph's
// Base, in logical order: the code points [Start, Start + Count) whose
// embedding level is above the paragraph's (numbers inside a Hebrew name
// inside English are part of the name's stretch), each with the direction
// opposite to Base. A line all in Base's direction has none.
std::vector<TBidiRun> EmbeddedRuns(std::u32string_view Line, TTextDirection Base);

// For each column of the line from the left, the index of the code point shown
// there: the runs of VisualRuns, each read in its own direction. A
// non-spacing mark stays right after its base, so that a right-to-left run
// reverses whole clusters and each cluster keeps the logical order the shaper
// takes it in.
std::vector<int32_t> VisualOrder(std::u32string_view Line, TTextDirection Base);

// A name (a file name, a book's title) in the order its characters stand when
// drawn from left to right one after another: its right-to-left runs
// reversed (each base with its marks), their brackets mirrored, and direction
// controls left out.
// Its direction is that of its first strong character, as a label that shows
// any name would take it. UTF-8 in, UTF-8 out; a name with no right-to-left
// character comes back unchanged.
std::string VisualTitle(std::string_view Utf8);
