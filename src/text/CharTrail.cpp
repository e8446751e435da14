#include "text/CharTrail.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "drawing/Drawing.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/Exceptions.h"

TCharTrailBuffer::TCharTrailBuffer(int32_t StartX, TOneLineText& Source)
    : FStartX(StartX), FSource(&Source), FLayout(Source), FRuns(Source) {
  FGrowDen = 4;
}

TCharTrailBuffer::~TCharTrailBuffer() {
  FDestroying = true;
  FreeItems();
}

void TCharTrailBuffer::ProcessItems(void* Items, TItemAction Action, int32_t Count) {
  ProcessOwned(
      Items, Action, Count,
      [this](TTrailCell& Cell) {
        if (FSpareGlyphs.empty()) {
          Cell.Glyph = std::make_unique<TBitmap>().release();
        } else {
          Cell.Glyph = FSpareGlyphs.back().release();
          FSpareGlyphs.pop_back();
        }
      },
      [this](TTrailCell& Cell) noexcept {
        std::unique_ptr<TBitmap> glyph(Cell.Glyph);
        Cell.Glyph = nullptr;
        if (glyph == nullptr || FDestroying) return;
        // Kept blank, as a new one would be. Giving a slot back must not
        // fail: without room to keep it, the bitmap goes.
        glyph->SetSize(0, 0);
        try {
          FSpareGlyphs.push_back(std::move(glyph));
        } catch (...) {
          // No room: glyph still holds the bitmap and frees it.
        }
      });
}

bool TCharTrailBuffer::First(TCanvas& Canvas, int32_t MaxWidth, TAbstractHyphenator* Hyphens,
                             TTrailIter& Iter) {
  Iter.Index = -1;
  Iter.Total = 0;
  Iter.Canvas = &Canvas;
  Iter.MaxWidth = MaxWidth;
  Iter.Hyphens = Hyphens;
  return Next(Iter);
}

bool TCharTrailBuffer::Next(TTrailIter& Iter) {
  if (Iter.Canvas == nullptr) return false;
  const int32_t wanted = Iter.Index == -1 ? 0 : Iter.Index + 1;
  if (!LayoutTo(wanted, *Iter.Canvas, Iter.MaxWidth, Iter.Hyphens)) return false;
  Iter.Index = wanted;
  Iter.Total = int32_t(uint32_t(Iter.Total) + uint32_t(Item(wanted).Width));
  return true;
}

bool TCharTrailBuffer::LayoutTo(int32_t Index, TCanvas& Canvas, int32_t MaxWidth,
                                TAbstractHyphenator* Hyphens) {
  while (Count() - 1 < Index) {
    if (!FSource->InRange(FNextPos)) break;
    const int32_t first = Count();
    const int32_t from = FNextPos;
    LayoutWord(Canvas, MaxWidth, Hyphens);
    // A word in a run of the other direction brings the run's words that
    // fit beside it on its layout line: they are revealed as one block.
    const int32_t runEnd = FRuns.OtherRunEnd(from, FNextPos);
    if (runEnd == 0) continue;
    while (FNextPos < runEnd && FSource->InRange(FNextPos)) {
      int32_t x = Item(High()).X + Item(High()).Width;
      bool fits = false;
      int32_t length = 0;
      FLayout.MeasureWord(Canvas, FNextPos, x, MaxWidth, fits, length);
      if (!fits) break;
      FNextPos = PlaceChars(FNextPos, length, x, false, Canvas);
    }
    ArrangeBlock(first, from);
  }
  return Count() - 1 >= Index;
}

void TCharTrailBuffer::LayoutWord(TCanvas& Canvas, int32_t MaxWidth, TAbstractHyphenator* Hyphens) {
  int32_t x = Count() > 0 ? Item(High()).X + Item(High()).Width : FStartX;
  bool fits = false;
  int32_t length = 0;
  FLayout.MeasureWord(Canvas, FNextPos, x, MaxWidth, fits, length);
  bool lineStart = false;
  if (!fits) {
    if (Hyphens != nullptr) {
      THyphenResBuffer pieces;
      if (FLayout.HyphenateToFit(Canvas, *Hyphens, HyphenMinus, FNextPos, x, MaxWidth, pieces)) {
        // The rest of the word is measured again from the hyphen's edge on
        // the next pass.
        FNextPos = AddPieces(pieces, x, Canvas);
        return;
      }
    }
    x = FStartX;
    lineStart = true;
  }
  FNextPos = PlaceChars(FNextPos, length, x, lineStart, Canvas);
}

void TCharTrailBuffer::ArrangeBlock(int32_t First, int32_t From) {
  const int32_t n = Count() - First;
  if (n <= 0) return;
  std::u32string chars;
  chars.reserve(size_t(n));
  int32_t to = FNextPos;
  for (int32_t i = First; i < Count(); ++i) {
    const TTrailCell& cell = Item(i);
    // An inserted hyphen stands for no character of the text.
    chars += cell.Length > 0 ? FRuns.CharAt(cell.TextPos) : char32_t(uint8_t(cell.Ch));
    to = std::max(to, cell.TextPos + 1);
  }
  const std::vector<int32_t> order = FRuns.BlockOrder(chars);
  // Cells are plain values whose glyph belongs to the slot: moving whole
  // cells between the block's slots keeps one glyph in each.
  std::vector<TTrailCell> cells;
  cells.reserve(size_t(n));
  for (int32_t k : order) cells.push_back(Item(First + k));
  int32_t x = Item(First).X;
  const bool lineStart = Item(First).LineStart;
  for (int32_t k = 0; k < n; ++k) {
    TTrailCell& cell = Item(First + k);
    cell = cells[size_t(k)];
    cell.X = x;
    cell.LineStart = k == 0 && lineStart;
    x += cell.Width;
  }
  FRuns.AddBlock(From, to);
}

void TCharTrailBuffer::RenderCell(int32_t Index, TCanvas& Canvas) {
  if (Index < 0 || Index >= Count()) return;
  const TTrailCell& cell = Item(Index);
  TBitmap& glyph = *cell.Glyph;
  const std::string ch(1, cell.Ch);
  // A zero height first discards the old picture, so the glyph starts blank.
  glyph.SetHeight(0);
  glyph.SetWidth(cell.Width);
  glyph.SetHeight(Canvas.TextHeight(ch));
  TCanvas& target = glyph.Canvas();
  if (cell.Kind == ckLineBreak) {
    DrawZigZag(target, (cell.Width - 3) / 2, 0, glyph.Height(), 3);
  } else if (TBitmap* strip = cell.Strip.WordLength > 0 ? StripOf(cell.Strip, Canvas) : nullptr) {
    const int32_t h = glyph.Height();
    target.CopyRect({0, 0, cell.Width, h}, strip->Canvas(),
                    {cell.Strip.Left, 0, cell.Strip.Left + cell.Width, h});
  } else if (FSource->Wide() && cell.Length > 0 && cell.Kind != ckMoreBreak) {
    target.Font.Assign(Canvas.Font);
    target.TextOutW(0, 0, FLayout.CellChars(cell.TextPos, cell.Length));
  } else {
    target.Font.Assign(Canvas.Font);
    target.TextOut(0, 0, ch);
  }
}

TBitmap* TCharTrailBuffer::StripOf(const TStripPart& Part, TCanvas& Canvas) {
  if (FStrip != nullptr && FStripOf.WordPos == Part.WordPos &&
      FStripOf.WordLength == Part.WordLength && FStripFont == Canvas.Font)
    return FStrip.get();
  const TShapedRun* run = FLayout.StripRun(Canvas, Part.WordPos, Part.WordLength);
  if (run == nullptr) return nullptr;
  if (FStrip == nullptr) FStrip = std::make_unique<TBitmap>();
  // Blank first, as a cell's glyph is, then the whole run in one go: the
  // glyphs that reach across cluster edges land in their neighbours'
  // columns instead of being cut off.
  FStrip->SetHeight(0);
  FStrip->SetWidth(run->Width());
  FStrip->SetHeight(Canvas.TextHeight(" "));
  TCanvas& target = FStrip->Canvas();
  target.Font.Assign(Canvas.Font);
  target.ShapedOut(0, 0, *run);
  FStripOf = Part;
  FStripFont = Canvas.Font;
  return FStrip.get();
}

void TCharTrailBuffer::RenderAll(TCanvas& Canvas) {
  for (int32_t i = 0; i < Count(); ++i) RenderCell(i, Canvas);
}

int32_t TCharTrailBuffer::CurrentPos() const {
  if (Count() == 0) return FNextPos;
  int32_t pos = Item(0).TextPos;
  const TVisualRuns::TSpan block = FRuns.BlockAt(pos);
  for (int32_t i = 1; i < Count() && block.Holds(Item(i).TextPos); ++i)
    pos = std::min(pos, Item(i).TextPos);
  return pos;
}

void TCharTrailBuffer::DeleteFirst() {
  if (Count() > 0) DeleteItems(0, 1);
  if (Count() > 0) FRuns.ForgetBefore(Item(0).TextPos);
}

void TCharTrailBuffer::Restart(int32_t Position) {
  FRuns.Clear();
  Clear();
  FNextPos = Position;
}

int32_t TCharTrailBuffer::PlaceChars(int32_t FirstPos, int32_t Count, int32_t& X, bool LineStart,
                                     TCanvas& Canvas) {
  int32_t p = FirstPos;
  for (const TCellExtent& cell : FLayout.WordCells(Canvas, FirstPos, Count)) {
    TCharKind kind;
    const char c = FSource->GetChar(p, kind);
    AddCell(c, kind, p, cell.Length, X, cell.Width, LineStart && p == FirstPos, Canvas, cell.Strip);
    X += cell.Width;
    p += cell.Length;
  }
  return FirstPos + Count;
}

int32_t TCharTrailBuffer::AddPieces(THyphenResBuffer& Pieces, int32_t& X, TCanvas& Canvas) {
  if (Pieces.Count() == 0) throw Exception("Zero-count is not allowed");
  for (int32_t i = 0; i < Pieces.Count(); ++i) {
    const THyphenPiece piece = Pieces.Item(i);
    // A word's piece stands for its own characters; the final hyphen for
    // the position where the rest of the word begins.
    const int32_t pos = i < Pieces.High() ? piece.NextPos - piece.Length : piece.NextPos;
    AddCell(piece.Ch, ckNormal, pos, i < Pieces.High() ? piece.Length : 0, X, piece.Width, false,
            Canvas, piece.Strip);
    X += piece.Width;
  }
  return Pieces.Item(Pieces.High()).NextPos;
}

void TCharTrailBuffer::AddCell(char Ch, TCharKind Kind, int32_t TextPos, int32_t Length, int32_t X,
                               int32_t Width, bool LineStart, TCanvas& Canvas, TStripPart Strip) {
  AppendItem();
  TTrailCell& cell = Item(High());
  cell.Ch = Ch;
  cell.X = X;
  cell.Width = Width;
  cell.Kind = Kind;
  cell.TextPos = TextPos;
  cell.Length = Length;
  cell.LineStart = LineStart;
  cell.Strip = Strip;
  if (LineStart && High() > 0) FPrevLineEnd = Item(High() - 1).X + Item(High() - 1).Width;
  RenderCell(High(), Canvas);
}
