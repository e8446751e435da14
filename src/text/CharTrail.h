#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/Buffers.h"
#include "text/OneLineText.h"
#include "text/VisualRuns.h"
#include "text/WordLayout.h"

class TBitmap;
class TCanvas;
class TAbstractHyphenator;

// One laid-out character (in a wide text, with the combining marks on it, or
// a cluster of a shaped run: see TWordLayout). Ch is the character as an
// 8-bit line holds it (see TOneLineText::GetChar) at TextPos.
//
// X grows in reading order: cells follow each other in the order of their
// text positions, whatever the script's direction, and X is measured from
// the ring's start side (the left edge for a left-to-right book; whoever
// shows a right-to-left book mirrors the columns). A glyph is never
// mirrored: it is the cell's picture as it stands on the screen. A cell of
// a shaped run shows the columns of the run's strip that its cluster owns,
// so the cells of a right-to-left word, taken in logical order, take the
// strip's columns from its right end; ink of a neighbour that reaches into
// those columns (a reph, a vowel sign's tail, a swash) is drawn with them.
// Cells are moved by byte copies (see TBuffer), so
// the glyph is held by pointer and belongs to the slot: the trail's item hook
// gives it one when the slot comes into existence and takes it back when the
// slot goes, and an appended cell draws into the bitmap its slot already has.
struct TTrailCell {
  char Ch;           // shown character: a space for CR and LF, '-' for an inserted hyphen
  int32_t X;         // left column in its layout line
  int32_t Width;     // pixels
  TCharKind Kind;    // ckNormal for every cell of a hyphenated word
  int32_t TextPos;   // 1-based text position the cell stands for
  int32_t Length;    // text positions the cell covers: 0 for an inserted hyphen
  bool LineStart;    // first cell placed at the start column after a word did not fit
  TBitmap* Glyph;    // Width wide, as high as the font's text height
  TStripPart Strip;  // where a shaped cell's picture comes from
};

// A walk over the trail's cells that lays them out as it goes.
struct TTrailIter {
  int32_t Index = -1;  // current cell; -1 before the first
  int32_t Total = 0;   // widths of the cells visited so far
  TCanvas* Canvas = nullptr;
  int32_t MaxWidth = 0;
  TAbstractHyphenator* Hyphens = nullptr;  // nullptr: no hyphenation
};

// The laid-out cells from the reading position on. Words are laid out lazily,
// only when a cell past the last one is asked for; cell 0 is the reading
// position and leaves from the front as the text scrolls away. Layout lines
// are MaxWidth wide and start at the start column; a word that does not fit
// is hyphenated at the rightmost point that fits, or starts a new layout
// line (running past the right edge when it is longer than a line).
//
// The trail reads the text without owning it: the text must outlive it.
class TCharTrailBuffer : public TTypedBuffer<TTrailCell> {
 public:
  TCharTrailBuffer(int32_t StartX, TOneLineText& Source);
  ~TCharTrailBuffer() override;
  // Every slot, spare ones too, owns a glyph bitmap.
  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override;

  bool First(TCanvas& Canvas, int32_t MaxWidth, TAbstractHyphenator* Hyphens, TTrailIter& Iter);
  // Moves to the next cell, laying it out if needed; false (and Iter left
  // as it was) at the end of the text.
  bool Next(TTrailIter& Iter);
  // Lays out words until cell Index exists; false when the text ends first.
  bool LayoutTo(int32_t Index, TCanvas& Canvas, int32_t MaxWidth, TAbstractHyphenator* Hyphens);
  // Draws the cell's character into its glyph (a zigzag for a line break).
  void RenderCell(int32_t Index, TCanvas& Canvas);
  // Redraws every glyph, e.g. in a new font; widths and columns stay.
  void RenderAll(TCanvas& Canvas);

  // The ring's direction, and a narrow text's code page: runs of the other
  // direction are laid out as blocks in visual order (see TVisualRuns).
  void SetDirection(TTextDirection Ring, TCodePage CodePage) { FRuns.SetDirection(Ring, CodePage); }

  // The reading position: cell 0's text position (inside a block of the
  // other direction, the smallest of the block's cells left), or the next
  // position to lay out when there is no cell.
  int32_t CurrentPos() const;
  void DeleteFirst();
  int32_t TextLength() const { return FSource->Length(); }
  // Drops every cell; layout resumes at Position. PrevLineEnd is kept.
  void Restart(int32_t Position);
  // Right edge of the cell before the most recent LineStart cell.
  int32_t PrevLineEnd() const { return FPrevLineEnd; }
  int32_t NextPos() const { return FNextPos; }
  int32_t StartX() const { return FStartX; }
  TOneLineText& Source() { return *FSource; }

  // The steps of LayoutTo. Each returns the next text position to lay out
  // and advances X past what it placed.
  int32_t PlaceChars(int32_t FirstPos, int32_t Count, int32_t& X, bool LineStart, TCanvas& Canvas);
  // Raises Exception("Zero-count is not allowed") for an empty buffer.
  int32_t AddPieces(THyphenResBuffer& Pieces, int32_t& X, TCanvas& Canvas);
  void AddCell(char Ch, TCharKind Kind, int32_t TextPos, int32_t Length, int32_t X, int32_t Width,
               bool LineStart, TCanvas& Canvas, TStripPart Strip = {});

 protected:
  int32_t FStartX;
  TOneLineText* FSource;  // not owned
  TWordLayout FLayout;
  TVisualRuns FRuns;
  int32_t FNextPos = 1;
  int32_t FPrevLineEnd = 0;

 private:
  // Glyphs of slots that went, for the slots that come next: the line
  // scrolls by dropping its first cell and adding one at the end, and a
  // restart drops and refills them all, so most slots get a bitmap that
  // has already been drawn in at that size instead of a new one.
  std::vector<std::unique_ptr<TBitmap>> FSpareGlyphs;
  // One pass of LayoutTo: the word at the next position, hyphenated or on a
  // new layout line where it does not fit.
  void LayoutWord(TCanvas& Canvas, int32_t MaxWidth, TAbstractHyphenator* Hyphens);
  // Puts the cells from First on, the positions from From on, in the order
  // the ring shows a block of the other direction in.
  void ArrangeBlock(int32_t First, int32_t From);
  bool FDestroying = false;
  // The strip drawn last, for the cells of its run that follow: the run's
  // text positions and the font it was drawn in.
  std::unique_ptr<TBitmap> FStrip;
  TStripPart FStripOf;
  TFont FStripFont;

  // The strip of a shaped run in the canvas's font; nullptr when the run
  // cannot be shaped.
  TBitmap* StripOf(const TStripPart& Part, TCanvas& Canvas);
};
