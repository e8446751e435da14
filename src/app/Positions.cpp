#include "app/CorvennaForm.h"
#include "platform/IniFile.h"
#include "text/CharTrail.h"

namespace {
const char* const Positions = "Positions";
}

std::string TCorvennaForm::MakePositionKey(const std::string& Name) {
  // Paths that differ only in ASCII case share a key; the hash is unsigned
  // 32-bit and wraps.
  uint32_t h = 0;
  uint32_t i = 0;
  for (char ch : Name) {
    uint32_t c = uint8_t(ch);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    ++i;
    h = h * h + i * c;
  }
  std::string key = "PTH";
  for (char digit : std::to_string(h)) key += char(digit + 17);  // '0' -> 'A' ... '9' -> 'J'
  return key;
}

void TCorvennaForm::SavePosition() {
  if (FTextFile.empty()) return;
  TIniFile(GetIniFileName())
      .WriteInteger(Positions, MakePositionKey(FTextFile), FTrail->CurrentPos());
}

int32_t TCorvennaForm::ReadPosition(const std::string& FileName, int32_t DefaultPos) const {
  return TIniFile(GetIniFileName()).ReadInteger(Positions, MakePositionKey(FileName), DefaultPos);
}
