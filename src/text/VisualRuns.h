#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/encoding/Nls.h"
#include "platform/encoding/TextDirection.h"

class TOneLineText;

// Runs of the other direction inside a ring: a Latin name or a number in an
// Arabic book, a Hebrew word in an English one.
//
// The rule: the words of such a run that stand on one layout line are laid
// out together as a block. The block takes the columns its cells need, as
// any words would, and inside them its cells take their visual places (the
// Unicode bidirectional algorithm over the block, in the ring's direction),
// so that the ring's head, which moves on in its one direction, reveals the
// block from the side it enters by. A run longer than the room left on the
// line is cut at a word and goes on as a new block on the next line.
//
// The reading position never goes backwards: inside a block it is the
// smallest text position among the block's cells still on the ring, and
// every position after the block is greater than all of the block's.
//
// Reads the text without owning it: the text must outlive it.
class TVisualRuns {
 public:
  explicit TVisualRuns(const TOneLineText& Text) : FText(&Text) {}

  // The ring's direction and, for a narrow text, the code page its bytes
  // are in. A change forgets what was worked out. Until it is first called
  // the text is laid out in logical order with no blocks, as the layout
  // tool shows it.
  void SetDirection(TTextDirection Ring, TCodePage CodePage);
  TTextDirection Direction() const { return FRing; }
  // Forgets the blocks (the layout starts again).
  void Clear() { FBlocks.clear(); }

  // Where the last run of the other direction that reaches into the
  // positions [From, To) ends (the position after it); 0 when none does.
  int32_t OtherRunEnd(int32_t From, int32_t To);

  // The order the cells of a block stand in along the ring, for the
  // characters Chars that stand for them (one a cell, in logical order):
  // indexes into Chars, the first the ring meets first.
  std::vector<int32_t> BlockOrder(const std::u32string& Chars) const;
  // Notes that the positions [From, To) are laid out as a block.
  void AddBlock(int32_t From, int32_t To);
  // The block of positions that Pos lies in, as [From, To); From == To
  // when it lies in none. Blocks that end before Pos are forgotten.
  struct TSpan {
    int32_t From = 0, To = 0;
    bool Holds(int32_t Pos) const { return Pos >= From && Pos < To; }
  };
  TSpan BlockAt(int32_t Pos) const;
  void ForgetBefore(int32_t Pos);

  // The character at Pos as a code point (a narrow text's byte read in its
  // code page).
  char32_t CharAt(int32_t Pos) const;

 private:
  // How many positions one pass of the bidirectional algorithm covers.
  static constexpr int32_t ChunkLength = 4096;
  void Resolve(int32_t From);

  const TOneLineText* FText;
  bool FEnabled = false;
  TTextDirection FRing = tdLeftToRight;
  TCodePage FCodePage = 0;
  // The runs of the other direction found in the positions [FFrom, FTo),
  // as positions [Start, Start + Count).
  int32_t FFrom = 0, FTo = 0;
  std::vector<TSpan> FRuns;
  std::deque<TSpan> FBlocks;
};
