#include <algorithm>
#include <limits>
#include <vector>

#include "app/CorvennaForm.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/WidgetSet.h"
#include "text/CharTrail.h"
#include "timer/MMTimer.h"

uint32_t TCorvennaForm::PixelsPerMinute() {
  Canvas().Font = DrawingFont();
  // A speed below 1 (possible only from a hand-edited settings file) counts
  // as 1, so the interval stays a sensible period instead of a division by
  // zero or a wrapped negative. The product saturates at the top of 32 bits:
  // wrapping would turn a top speed into a slow one, or into 0 (no timer).
  uint64_t speed = uint64_t(std::max<int32_t>(FSpeed, 1));
  uint64_t n = uint64_t(std::max<int32_t>(Canvas().TextWidth("n"), 0));
  return uint32_t(std::min<uint64_t>(n * speed, std::numeric_limits<uint32_t>::max()));
}

uint16_t TCorvennaForm::TickInterval(uint32_t PixelsPerMinute) {
  // 180000 ms is three minutes: p columns a minute are 3p in that time, so
  // every tick reveals 3 columns. Only the low 16 bits fit the timer.
  if (PixelsPerMinute == 0) return 0;
  // Faster than one tick a millisecond: the fastest tick, not 0, which would
  // mean no timer and stop the line.
  const uint16_t interval = uint16_t(180000u / PixelsPerMinute);
  return interval == 0 ? FastestTick : interval;
}

void TCorvennaForm::ResetScrollClock() {
  uint32_t p = PixelsPerMinute();
  const uint16_t interval = TickInterval(p);
  if (FClock != nullptr) FClock->SetInterval(interval);
  // Three columns a tick: the rate the line really moves at, for the time left.
  FColumnsPerMinute = interval == 0 ? 0.0 : 180000.0 / interval;
  RefreshTimeLeft(true);
  Invalidate();
}

void TCorvennaForm::SetPaused(bool Value) {
  if (!Value) ResetScrollClock();
  const bool changed = Value != FPaused;
  FPaused = Value;
  if (FClock != nullptr) FClock->SetEnabled(!Value);
  // Nobody touches the desktop while the line scrolls: the session is told,
  // so that it does not blank or lock the screen mid-chapter.
  if (changed)
    if (TWidgetSet* ws = WidgetSet()) ws->KeepAwake(!Value);
  Invalidate();
}

void TCorvennaForm::AppAway(TObject*) {
  // The line waits for the reader; it starts again only when asked to.
  if (!FPaused) SetPaused(true);
}

void TCorvennaForm::ClockTick(TObject*) {
  // Nothing but a post: the step runs when the window's queue is handled,
  // right after the ticks that are due.
  PostMessage(Handle(), WM_SCROLLTICK, 0, 0);
}

void TCorvennaForm::DropZeroWidthFront() {
  // Never the head's own cell: the head stays on a cell of the trail.
  while (FHeadCell > 0 && FTrail->FItems[0].Width == 0) {
    FTrail->DeleteFirst();
    --FHeadCell;
  }
}

void TCorvennaForm::ScrollStep(int32_t Columns) {
  if (FTrail == nullptr || FLineBitmap == nullptr) return;  // ticks left over at exit
  const int32_t before = ReadPercent();
  bool ok = true;
  TCanvas& lc = FLineBitmap->Canvas();
  const int32_t lw = FLineBitmap->Width();
  const int32_t ut = UnderlineTop();
  const int32_t t = UnderlineThickness();
  // The underline rows as they were, to find the part of them the step
  // moves; the head's new columns are gathered into one rectangle while
  // they stay side by side.
  CopyUnderlineRows(FUnderlineBefore);
  TRect headColumns;
  // The underline is drawn once for the step, as the last column leaves
  // it, since a draw sets every column up to its cover. An earlier one is
  // drawn in its turn only where that would not hold: before anything else
  // writes into the underline rows (a new line's clearing, a glyph reaching
  // down into them), or where the next draw covers less.
  TUnderlineDraw underline{};
  bool underlineWaits = false;
  auto drawWaitingUnderline = [&] {
    if (underlineWaits) DrawUnderline(underline, ut);
    underlineWaits = false;
  };
  while (ok && Columns > 0) {
    // A cell with no columns (a combining mark whose advance is 0) has
    // nothing to reveal: the head moves on to the next cell in the same step.
    while (ok && FHeadRemain == 0) {
      if (FTrail->LayoutTo(FHeadCell + 1, lc, lw, CurrentHyphenator())) {
        ++FHeadCell;
        const TTrailCell& head = FTrail->FItems[FHeadCell];
        FHeadRemain = head.Width;
        if (head.LineStart && FHeadCell > 0) {
          const TTrailCell& prev = FTrail->FItems[FHeadCell - 1];
          drawWaitingUnderline();
          InvalidateLineRect(ClearLineFrom(prev.X + prev.Width));
        }
      } else {
        ok = false;
      }
    }
    int32_t hx;
    if (ok && GetHeadX(hx)) {
      const TTrailCell& head = FTrail->FItems[FHeadCell];
      TBitmap& g = *head.Glyph;
      int32_t col = head.Width - FHeadRemain;
      if (g.Height() > ut) drawWaitingUnderline();
      CopyGlyph(g, Rect(col, 0, col + 1, g.Height()), hx);
      const TRect column = Rect(hx, 0, hx + 1, g.Height());
      if (!headColumns.IsEmpty() &&
          (column.Left != headColumns.Right || column.Bottom != headColumns.Bottom)) {
        InvalidateLineRect(headColumns);
        headColumns = TRect{};
      }
      headColumns = headColumns.IsEmpty() ? column : UnionRect(headColumns, column);
      const TUnderlineDraw next = UnderlineDrawAt(hx, true);
      if (underlineWaits && next.Cover() < underline.Cover()) drawWaitingUnderline();
      underline = next;
      underlineWaits = true;
      --FHeadRemain;
      // Zero-width cells at the front have no columns to shift out and would
      // hold the reading position for good; they leave before the count
      // starts, and so with the cell before them.
      DropZeroWidthFront();
      ++FShiftCount;
      if (FTrail->FCount > 0 && FShiftCount == FTrail->FItems[0].Width) {
        FTrail->DeleteFirst();
        --FHeadCell;
        FShiftCount = 0;
        DropZeroWidthFront();
      }
    } else {
      ok = false;
    }
    --Columns;
  }
  drawWaitingUnderline();
  if (!headColumns.IsEmpty()) InvalidateLineRect(headColumns);
  InvalidateUnderlineChanges(FUnderlineBefore, ut, t);
  if (RefreshTimeLeft(false) || ReadPercent() != before) InvalidateStatus();
  SavePositionWhileReading();
  if (!ok) {
    SetPaused(true);
    Invalidate();
  }
}
