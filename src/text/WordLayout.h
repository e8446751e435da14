#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/gfx/Shaper.h"
#include "text/Buffers.h"
#include "text/OneLineText.h"

class TCanvas;
class TAbstractHyphenator;
class TLineBreaker;

// Where a cell of a shaped word takes its picture from. A run that needs
// shaping (see NeedsShaping) is shaped as a whole and drawn as one strip;
// each of its cells is one of the run's clusters and shows the strip's
// columns [Left, Left + its width). The run is named by its text positions,
// so the strip can be made again in another font. WordLength is 0 for a
// cell drawn on its own.
struct TStripPart {
  int32_t WordPos = 0;
  int32_t WordLength = 0;
  int32_t Left = 0;
};

// One cell of a word being hyphenated. NextPos is the text position after
// the cell; for the inserted hyphen, where the rest of the word begins.
// Length is the number of text positions the cell covers (0 for the
// inserted hyphen).
struct THyphenPiece {
  char Ch;
  int32_t Width;
  int32_t NextPos;
  int32_t Length;
  TStripPart Strip;
};

// The scratch pieces of one hyphenation attempt.
class THyphenResBuffer : public TTypedBuffer<THyphenPiece> {
 public:
  THyphenResBuffer() { FGrowDen = 4; }
  void AddPiece(char Ch, int32_t Width, int32_t NextPos, int32_t Length = 1, TStripPart Strip = {});
};

// A cell as the layout places it: the text positions it covers and its
// width in pixels, and for a cell of a shaped run, its place in the strip.
struct TCellExtent {
  int32_t Length;
  int32_t Width;
  TStripPart Strip = {};
};

// How the words of a one-line text measure and break: the cells a word is
// made of, their widths in a canvas's font, where a word ends and where it
// may be hyphenated. A narrow text's cell is one byte; a wide text's cell is
// a character with the combining marks that follow it, and its words also
// end where the Unicode rules allow a break next to a character of a script
// written without spaces (ideographs, kana, Thai...).
//
// In a wide word, the stretch from the first to the last cell that needs
// shaping (joining or right-to-left letters, Indic and South-East-Asian
// syllables, marks, ZWJ, emoji sequences) is shaped on its own in one face,
// and its cells are the shaper's clusters, in reading order: a cluster
// holds whole graphemes, so no cell splits one, and a cell never begins
// with a mark. The cells around it, and every cell of a word with nothing
// to shape, are measured one by one as in a narrow text: runs of simple
// scripts keep their widths, without kerning or ligatures.
//
// Reads the text without owning it: the text must outlive it.
class TWordLayout {
 public:
  explicit TWordLayout(const TOneLineText& Text);
  ~TWordLayout();
  TWordLayout(const TWordLayout&) = delete;
  TWordLayout& operator=(const TWordLayout&) = delete;

  // The cell at Pos in the canvas's font, measured on its own (never
  // shaped): a line break is four spaces wide.
  TCellExtent Cell(TCanvas& Canvas, int32_t Pos);
  // The cells of the Length positions from Pos laid out as one word (or
  // one part of a hyphenated word): shaped where they need it, else as
  // Cell gives them. Their lengths add up to Length.
  std::vector<TCellExtent> WordCells(TCanvas& Canvas, int32_t Pos, int32_t Length);
  // The run of a strip (see TStripPart) shaped in the canvas's font, as
  // WordCells shaped it; nullptr when it cannot be shaped. The layout keeps
  // the run until a few more have been shaped.
  const TShapedRun* StripRun(TCanvas& Canvas, int32_t WordPos, int32_t WordLength);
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
  // is passed over. A set that takes UTF-8 gets the word's characters
  // instead, one a position. A first part that is shaped is shaped again on its own
  // (so it takes the forms of a word's end) and measured so.
  bool HyphenateToFit(TCanvas& Canvas, TAbstractHyphenator& Hyphens, char HyphenChar, int32_t Pos,
                      int32_t StartX, int32_t MaxWidth, THyphenResBuffer& Pieces);

 private:
  // Whether a wide text's line may break before Pos although no space or
  // hyphen stands before it.
  bool ScriptBreakBefore(int32_t Pos);
  // The word as the hyphenator reads it: one byte of the text's code page
  // a position, or with Utf8, one character a position in UTF-8.
  std::string HyphenationWord(int32_t Pos, int32_t Length, bool Utf8) const;
  // Whether the cell of Length positions at Pos of a wide text needs
  // shaping (its ignorables included).
  bool CellNeedsShaping(int32_t Pos, int32_t Length) const;
  // The positions of the wide word at Pos as MeasureWord walks them.
  int32_t WideWordLength(int32_t Pos);

  // A run shaped in one font, and its cells; the last few are kept, as a
  // word is measured, placed and drawn one after the other.
  struct TShapedWord {
    int32_t Pos = 0;
    int32_t Length = 0;
    TFont Font;
    TShapedRun Run;
    std::vector<TCellExtent> Cells;  // empty when the run could not be shaped
  };
  const TShapedWord& Shape(TCanvas& Canvas, int32_t Pos, int32_t Length);
  // Oldest first; a deque, so that a run handed out stays where it is
  // while others are added.
  std::deque<TShapedWord> FShaped;

  const TOneLineText* FText;
  std::unique_ptr<TLineBreaker> FBreaker;
  // The break opportunities last asked for: valid for positions in
  // [FBreaksFrom, FBreaksTo), sorted.
  int32_t FBreaksFrom = 0;
  int32_t FBreaksTo = 0;
  std::vector<int32_t> FBreaks;
};
