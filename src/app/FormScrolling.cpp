#include "app/CorvennaForm.h"
#include "platform/gfx/Canvas.h"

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
  FScrollClock.SetPaused(Value);
  Invalidate();
}

void TCorvennaForm::ClockTick(TObject*) {
  // Nothing but a post: the step runs when the window's queue is handled,
  // right after the ticks that are due.
  PostMessage(Handle(), WM_SCROLLTICK, 0, 0);
}

void TCorvennaForm::ScrollStep(int32_t Columns) {
  if (FLineView == nullptr || !FLineView->HasPictures()) return;  // ticks left over at exit
  const int32_t before = ReadPercent();
  FLineView->SetLook(LineLook());
  const bool ok = FLineView->Step(Columns);
  if (RefreshTimeLeft(false) || ReadPercent() != before) InvalidateStatus();
  SavePositionWhileReading();
  if (!ok) {
    SetPaused(true);
    Invalidate();
  }
}
