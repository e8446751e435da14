/*
 * Finds where text runs against the ring's direction and keeps the blocks the layout has placed.
 * SetDirection turns the object on and drops the cached runs and blocks. OtherRunEnd resolves a
 * chunk of up to ChunkLength positions through the bidirectional algorithm on demand, and resolves
 * again when a query leaves that chunk.
 */
#include "text/VisualRuns.h"

#include <algorithm>

#include "platform/encoding/Bidi.h"
#include "text/OneLineText.h"

void TVisualRuns::SetDirection(TTextDirection Ring, TCodePage CodePage) {
  // An unchanged call keeps the resolved chunk and the blocks.
  if (FEnabled && Ring == FRing && CodePage == FCodePage) return;
  FEnabled = true;
  FRing = Ring;
  FCodePage = CodePage;
  FFrom = FTo = 0;
  FRuns.clear();
  FBlocks.clear();
}

char32_t TVisualRuns::CharAt(int32_t Pos) const {
  const char32_t ch = FText->CodePointAt(Pos);
  // Wide text and ASCII bytes are already code points; code page 0 leaves the byte as it is.
  if (FText->Wide() || FCodePage == 0 || ch < 0x80) return ch;
  return ByteToUnicode(FCodePage, uint8_t(ch));
}

void TVisualRuns::Resolve(int32_t From) {
  FFrom = From;
  FTo = std::min(From + ChunkLength, FText->Length() + 1);
  FRuns.clear();
  // A narrow text in a code page without right-to-left letters is all left
  // to right: nothing to work out in a left-to-right ring.
  if (!FText->Wide() && FRing == tdLeftToRight && FCodePage != 1255 && FCodePage != 1256) return;
  std::u32string chars;
  chars.reserve(size_t(FTo - FFrom));
  for (int32_t p = FFrom; p < FTo; ++p) chars += CharAt(p);
  for (const TBidiRun& run : EmbeddedRuns(chars, FRing))
    FRuns.push_back({FFrom + run.Start, FFrom + run.Start + run.Count});
}

int32_t TVisualRuns::OtherRunEnd(int32_t From, int32_t To) {
  if (!FEnabled) return 0;
  // FTo is 0 after SetDirection, so the first query always resolves.
  if (From < FFrom || To > FTo || From >= FTo) Resolve(From);
  int32_t end = 0;
  for (const TSpan& run : FRuns)
    if (run.From < To && run.To > From) end = run.To;
  return end;
}

std::vector<int32_t> TVisualRuns::BlockOrder(const std::u32string& Chars) const {
  std::vector<int32_t> order = VisualOrder(Chars, FRing);
  // Visual order counts from the left; a right-to-left ring starts at the right.
  if (FRing == tdRightToLeft) std::reverse(order.begin(), order.end());
  return order;
}

void TVisualRuns::AddBlock(int32_t From, int32_t To) {
  if (To > From) FBlocks.push_back({From, To});
}

TVisualRuns::TSpan TVisualRuns::BlockAt(int32_t Pos) const {
  for (const TSpan& b : FBlocks)
    if (b.Holds(Pos)) return b;
  return {};
}

void TVisualRuns::ForgetBefore(int32_t Pos) {
  while (!FBlocks.empty() && FBlocks.front().To <= Pos) FBlocks.pop_front();
}
