#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/Buffers.h"
#include "text/OneLineText.h"

class TCanvas;
class TAbstractHyphenator;
class TLineBreaker;

// One cell of a word being hyphenated. NextPos is the text position after
// the cell; for the inserted hyphen, where the rest of the word begins.
// Length is the number of text positions the cell covers (0 for the
// inserted hyphen).
struct THyphenPiece {
  char Ch;
  int32_t Width;
  int32_t NextPos;
  int32_t Length;
};

// The scratch pieces of one hyphenation attempt.
class THyphenResBuffer : public TTypedBuffer<THyphenPiece> {
 public:
  THyphenResBuffer() { FGrowDen = 4; }
  void AddPiece(char Ch, int32_t Width, int32_t NextPos, int32_t Length = 1);
};

// A cell as the layout places it: the text positions it covers and its
// width in pixels.
struct TCellExtent {
  int32_t Length;
  int32_t Width;
};

// How the words of a one-line text measure and break: the cells a word is
// made of, their widths in a canvas's font, where a word ends and where it
// may be hyphenated. A narrow text's cell is one byte; a wide text's cell is
// a character with the combining marks that follow it, and its words also
// end where the Unicode rules allow a break next to a character of a script
// written without spaces (ideographs, kana, Thai...).
//
// Reads the text without owning it: the text must outlive it.
class TWordLayout {
 public:
  explicit TWordLayout(const TOneLineText& Text);
  ~TWordLayout();
  TWordLayout(const TWordLayout&) = delete;
  TWordLayout& operator=(const TWordLayout&) = delete;

  // The cell at Pos in the canvas's font: a line break is four spaces wide.
  TCellExtent Cell(TCanvas& Canvas, int32_t Pos);
  // The number of positions the cell at Pos covers (1 outside the text).
  int32_t CellLength(int32_t Pos) const;
  // The characters a wide text's cell of Length positions at Pos shows,
  // the ignorables among them included.
  std::u32string CellChars(int32_t Pos, int32_t Length) const;

  // Walks the word at Pos: up to and including the first space or hyphen
  // (CR and LF count as spaces), to a break the script allows, or to the
  // end of the text. Length is the number of positions walked; Fits tells
  // whether StartX plus the width of all of them (the terminating space
  // included) stays within MaxWidth.
  void MeasureWord(TCanvas& Canvas, int32_t Pos, int32_t StartX, int32_t MaxWidth, bool& Fits,
                   int32_t& Length);
  // Splits the word at Pos (without its terminating space or hyphen) at the
  // rightmost point of Hyphens where its first part plus HyphenChar fits
  // between StartX and MaxWidth. On success Pieces holds the first part's
  // cells and a final HyphenChar piece (the layout passes '-') whose
  // NextPos is where the rest begins; otherwise the result is false and
  // Pieces holds the whole word. A wide text's word reaches Hyphens as the
  // text's code page holds it, one byte per position; a point inside a cell
  // is passed over.
  bool HyphenateToFit(TCanvas& Canvas, TAbstractHyphenator& Hyphens, char HyphenChar, int32_t Pos,
                      int32_t StartX, int32_t MaxWidth, THyphenResBuffer& Pieces);

 private:
  // Whether a wide text's line may break before Pos although no space or
  // hyphen stands before it.
  bool ScriptBreakBefore(int32_t Pos);
  // The word's bytes for the hyphenator, one per position.
  std::string HyphenationWord(int32_t Pos, int32_t Length) const;

  const TOneLineText* FText;
  std::unique_ptr<TLineBreaker> FBreaker;
  // The break opportunities last asked for: valid for positions in
  // [FBreaksFrom, FBreaksTo), sorted.
  int32_t FBreaksFrom = 0;
  int32_t FBreaksTo = 0;
  std::vector<int32_t> FBreaks;
};
