#pragma once

// Shaped runs: the glyphs a run of a complex script is drawn with, as the
// face's shaping rules choose and place them (joined Arabic letters, Indic
// conjuncts and reordered vowel signs, stacked Thai marks, emoji
// sequences), and the clusters they form.
//
// A cluster is the smallest piece of a run that is drawn on its own: one or
// more whole graphemes (a base with its marks, a conjunct, a ligature, an
// emoji sequence), never part of one. The run is drawn as one strip, and
// each cluster owns a range of the strip's columns; a glyph may reach
// outside its cluster's columns (a reph, a vowel sign's tail, a swash), and
// whoever shows a cluster's columns shows that ink where it falls.

#include <cstdint>
#include <vector>

#include "platform/encoding/TextDirection.h"

// One glyph of a shaped run. Offsets and advances are in 1/64 pixel, the
// vertical offset upwards.
struct TShapedGlyph {
  uint32_t Id = 0;       // the glyph's number in the run's face; 0 when missing
  uint32_t Cluster = 0;  // byte offset in the text of its cluster's first character
  int32_t XAdvance = 0;
  int32_t XOffset = 0;
  int32_t YOffset = 0;
};

// The characters [Start, End) of the text (byte offsets) and the columns
// [Left, Right) of the run's strip that they own.
struct TShapedCluster {
  uint32_t Start = 0;
  uint32_t End = 0;
  int32_t Left = 0;
  int32_t Right = 0;
  int32_t Width() const { return Right - Left; }
};

class TShapedRun {
 public:
  TShapedRun() = default;
  // Glyphs in visual order (left to right) as the shaper gives them, with
  // clusters that rise in a left-to-right run and fall in a right-to-left
  // one; End is the byte offset just after the run's last character.
  TShapedRun(int32_t Face, TTextDirection Direction, uint32_t End,
             std::vector<TShapedGlyph> Glyphs);

  // The face the run is shaped and drawn in (as TFontInstance numbers it).
  int32_t Face() const { return FFace; }
  TTextDirection Direction() const { return FDirection; }
  const std::vector<TShapedGlyph>& Glyphs() const { return FGlyphs; }
  // In reading order: the first is the leftmost of a left-to-right run and
  // the rightmost of a right-to-left one. The clusters tile [0, Width()).
  const std::vector<TShapedCluster>& Clusters() const { return FClusters; }
  // The strip's width in pixels: the pen after the last glyph, rounded.
  // Every cluster edge is the pen position there, rounded the same way, so
  // the clusters' widths add up to it exactly.
  int32_t Width() const { return FWidth; }
  // Glyphs the face lacks (drawn as its missing glyph).
  int32_t Missing() const;

 private:
  int32_t FFace = 0;
  TTextDirection FDirection = tdLeftToRight;
  std::vector<TShapedGlyph> FGlyphs;
  std::vector<TShapedCluster> FClusters;
  int32_t FWidth = 0;
};
