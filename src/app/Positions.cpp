/*
 * The form's position calls, passed on to TPositionStore. Scrolling saves go through
 * FPositionSaver's thread, while SavePosition writes on the caller's thread after cancelling any
 * older snapshot.
 */
#include "app/CorvennaForm.h"
#include "app/PositionSaver.h"
#include "app/PositionStore.h"

std::string TCorvennaForm::MakePositionKey(const std::string& Name) {
  return TPositionStore::MakePositionKey(Name);
}

void TCorvennaForm::SavePosition() {
  if (TextFile().empty()) return;
  // The thread's snapshot is older than this position: it must not land
  // after it.
  FPositionSaver->Cancel();
  TPositionStore(GetIniFileName()).WritePosition(TextFile(), ReadingPos());
  // Restarts the interval, so the next scrolling save waits a full interval from this write.
  FPositionSaver->Saved(TextFile(), ReadingPos(), TPositionSaver::TClock::now());
}

int32_t TCorvennaForm::ReadPosition(const std::string& FileName, int32_t DefaultPos) const {
  return TPositionStore(GetIniFileName()).ReadPosition(FileName, DefaultPos);
}

void TCorvennaForm::SavePositionWhileReading() {
  // Without the line view there is no scrolling, so no save is due.
  if (TextFile().empty() || FLineView == nullptr) return;
  const int32_t pos = ReadingPos();
  if (FPositionSaver->Due(TextFile(), pos, TPositionSaver::TClock::now()))
    FPositionSaver->Post(GetIniFileName(), TextFile(), pos);
}
