#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/CorvennaForm.h"
#include "platform/settings/IniFile.h"

namespace {
const char* const Positions = "Positions";
// The path each entry of "Positions" belongs to, under the same key. The
// designed key is a 32-bit hash that different paths share; with the path
// beside it, the position of one file is never applied to another.
const char* const PositionFiles = "Position Files";

// Paths compare as the designed key treats them: ASCII letters without case.
bool SamePath(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    uint8_t a = uint8_t(A[i]), b = uint8_t(B[i]);
    if (a >= 'a' && a <= 'z') a -= 'a' - 'A';
    if (b >= 'a' && b <= 'z') b -= 'a' - 'A';
    if (a != b) return false;
  }
  return true;
}

// A second key, for a file whose designed key already belongs to another
// file: the designed key and an independent hash of the path (FNV-1a over
// the same case-folded bytes).
std::string SecondPositionKey(const std::string& Key, const std::string& Name) {
  uint32_t h = 2166136261u;
  for (char ch : Name) {
    uint32_t c = uint8_t(ch);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = (h ^ c) * 16777619u;
  }
  char hex[10];
  std::snprintf(hex, sizeof hex, "-%08X", h);
  return Key + hex;
}

// How often the position is saved while the line scrolls. The environment
// variable is a test seam: it lets a test see the periodic save without
// waiting a minute.
std::chrono::steady_clock::duration PositionSaveInterval() {
  static const int64_t seconds = [] {
    const char* text = std::getenv("PELVANCE_POSITION_SAVE_SECONDS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? int64_t(value) : int64_t(60);
  }();
  return std::chrono::seconds(seconds);
}
}  // namespace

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

namespace {
// Where FileName's position is kept in Ini as the file is now. Key is empty
// when there is no entry it may have (a second key taken too: a 64-bit
// coincidence). An entry under the designed key without a path was written
// by an older copy: it is taken as the file's own unless the last text,
// which has the same key, is another file; then LastTextOwns is that
// file's stored name, to be recorded as the entry's path.
struct TPositionSlot {
  std::string Key;
  std::string LastTextOwns;
};

TPositionSlot FindPositionSlot(const TIniFile& Ini, const std::string& FileName) {
  const std::string key = TCorvennaForm::MakePositionKey(FileName);
  const std::string owner = UnescapeIniPath(Ini.ReadString(PositionFiles, key, ""));
  if (SamePath(owner, FileName)) return {key, {}};
  TPositionSlot slot;
  if (owner.empty()) {
    const std::string stored = Ini.ReadString("MAIN", "LastText", "");
    const std::string lastText = UnescapeIniPath(stored);
    if (lastText.empty() || SamePath(lastText, FileName) ||
        TCorvennaForm::MakePositionKey(lastText) != key)
      return {key, {}};
    slot.LastTextOwns = stored;
  }
  const std::string second = SecondPositionKey(key, FileName);
  const std::string secondOwner = UnescapeIniPath(Ini.ReadString(PositionFiles, second, ""));
  if (secondOwner.empty() || SamePath(secondOwner, FileName)) slot.Key = second;
  return slot;
}
}  // namespace

void TCorvennaForm::SavePosition() {
  if (TextFile().empty()) return;
  const std::string fileName = GetIniFileName();
  // One replace for the position and its path, decided on the file as it
  // is under the save lock: another copy may have taken the key meanwhile.
  TIniUpdate update(fileName);
  TIniFile ini(fileName);
  const TPositionSlot slot = FindPositionSlot(ini, TextFile());
  if (!slot.LastTextOwns.empty())
    ini.WriteString(PositionFiles, MakePositionKey(TextFile()), slot.LastTextOwns);
  if (!slot.Key.empty()) {
    ini.WriteInteger(Positions, slot.Key, ReadingPos());
    ini.WriteString(PositionFiles, slot.Key, EscapeIniPath(TextFile()));
  }
  update.Commit();
  FPositionFile = TextFile();
  FPositionSaved = ReadingPos();
  FPositionSavedAt = std::chrono::steady_clock::now();
}

int32_t TCorvennaForm::ReadPosition(const std::string& FileName, int32_t DefaultPos) const {
  TIniFile ini(GetIniFileName());
  const TPositionSlot slot = FindPositionSlot(ini, FileName);
  if (slot.Key.empty()) return DefaultPos;
  return ini.ReadInteger(Positions, slot.Key, DefaultPos);
}

void TCorvennaForm::SavePositionWhileReading() {
  if (TextFile().empty() || FLineView == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (FPositionFile != TextFile()) {
    // A new text: its minute starts now.
    FPositionFile = TextFile();
    FPositionSaved = ReadingPos();
    FPositionSavedAt = now;
    return;
  }
  if (ReadingPos() == FPositionSaved || now - FPositionSavedAt < PositionSaveInterval()) return;
  // Not worth a message in the middle of reading: a failure is tried again
  // at the next interval, and the save at exit reports it.
  FPositionSavedAt = now;
  try {
    SavePosition();
  } catch (const std::exception&) {
  }
}
