#include "app/CorvennaForm.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/WidgetSet.h"

uint32_t TCorvennaForm::PixelsPerMinute() {
  Canvas().Font = DrawingFont();
  return TScrollClock::PixelsPerMinute(FScrollClock.Speed(), Canvas().TextWidth("n"));
}

void TCorvennaForm::ResetScrollClock() {
  FScrollClock.SetRate(PixelsPerMinute());
  RefreshTimeLeft(true);
  Invalidate();
}

void TCorvennaForm::SetPaused(bool Value) {
  if (!Value) ResetScrollClock();
  const bool changed = Value != FScrollClock.Paused();
  FScrollClock.SetPaused(Value);
  // Nobody touches the desktop while the line scrolls: the session is told,
  // so that it does not blank or lock the screen mid-chapter.
  if (changed)
    if (TWidgetSet* ws = WidgetSet()) ws->KeepAwake(!Value);
  Invalidate();
}

void TCorvennaForm::AppAway(TObject*) {
  // The line waits for the reader; it starts again only when asked to.
  if (!Paused()) SetPaused(true);
}

void TCorvennaForm::ClockTick(TObject*) {
  // Nothing but a post: the step runs when the window's queue is handled,
  // right after the ticks that are due.
  PostMessage(Handle(), WM_SCROLLTICK, 0, 0);
}

void TCorvennaForm::ScrollStep(int32_t Columns) {
  if (FLineView == nullptr || !FLineView->HasPictures()) return;  // ticks left over at exit
  // A tick of a dwell at a sentence's end moves nothing.
  if (FPace.SpendTick()) {
    if (RefreshTimeLeft(false)) InvalidateStatus();
    return;
  }
  const int32_t before = ReadPercent();
  FLineView->SetLook(LineLook());
  const bool ok =
      FPace.Enabled()
          ? FLineView->Step(Columns, [this](int32_t Pos) { return FPace.StopAfter(Pos); })
          : FLineView->Step(Columns);
  if (!ok) FTextEnded = true;
  if (RefreshTimeLeft(false) || ReadPercent() != before) InvalidateStatus();
  SavePositionWhileReading();
  if (!ok) {
    SetPaused(true);
    Invalidate();
  }
}
