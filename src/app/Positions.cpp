#include "app/CorvennaForm.h"
#include "app/PositionSaver.h"
#include "app/PositionStore.h"
#include "text/CharTrail.h"

std::string TCorvennaForm::MakePositionKey(const std::string& Name) {
  return TPositionStore::MakePositionKey(Name);
}

void TCorvennaForm::SavePosition() {
  if (FTextFile.empty()) return;
  // The thread's snapshot is older than this position: it must not land
  // after it.
  FPositionSaver->Cancel();
  TPositionStore(GetIniFileName()).WritePosition(FTextFile, FTrail->CurrentPos());
  FPositionSaver->Saved(FTextFile, FTrail->CurrentPos(), TPositionSaver::TClock::now());
}

int32_t TCorvennaForm::ReadPosition(const std::string& FileName, int32_t DefaultPos) const {
  return TPositionStore(GetIniFileName()).ReadPosition(FileName, DefaultPos);
}

void TCorvennaForm::SavePositionWhileReading() {
  if (FTextFile.empty() || FTrail == nullptr) return;
  const int32_t pos = FTrail->CurrentPos();
  if (FPositionSaver->Due(FTextFile, pos, TPositionSaver::TClock::now()))
    FPositionSaver->Post(GetIniFileName(), FTextFile, pos);
}
