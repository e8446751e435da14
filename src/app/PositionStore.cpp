#include "app/PositionStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "platform/os/FileStream.h"
#include "platform/os/FileSystem.h"
#include "platform/settings/IniFile.h"

namespace {
const char* const Positions = "Positions";
const char* const PositionFiles = "Position Files";
const char* const PositionTimes = "Position Times";
// Every section that holds an entry per file, by slot.
const char* const FileSections[] = {Positions, "Encodings", "Directions", PositionFiles,
                                    PositionTimes};

// An independent 32-bit hash of the path (FNV-1a) for the second key.
// Older copies folded ASCII case first; such keys are still recognised.
std::string SecondKey(const std::string& Key, const std::string& Name, bool FoldCase) {
  uint32_t h = 2166136261u;
  for (char ch : Name) {
    uint32_t c = uint8_t(ch);
    if (FoldCase && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = (h ^ c) * 16777619u;
  }
  char hex[10];
  std::snprintf(hex, sizeof hex, "-%08X", h);
  return Key + hex;
}

std::string OwnerOf(const TIniFile& Ini, const std::string& Key) {
  return UnescapeIniPath(Ini.ReadLongString(PositionFiles, Key, ""));
}

// Where FileName's entries are as the file is now. Key is empty when it
// has no slot. LastTextOwns is set when the designed key's entry, written
// by an older copy without a path, turns out to be the last text's: its
// stored name, to be recorded as the entry's path by the next write.
struct TSlot {
  std::string Key;
  std::string LastTextOwns;
};

TSlot FindSlot(const TIniFile& Ini, const std::string& FileName) {
  const std::string key = TPositionStore::MakePositionKey(FileName);
  const std::string owner = OwnerOf(Ini, key);
  if (owner == FileName) return {key, {}};
  TSlot slot;
  if (owner.empty()) {
    const std::string stored = Ini.ReadLongString("MAIN", "LastText", "");
    const std::string lastText = UnescapeIniPath(stored);
    if (lastText.empty() || lastText == FileName ||
        TPositionStore::MakePositionKey(lastText) != key)
      return {key, {}};
    slot.LastTextOwns = stored;
  }
  const std::string folded = SecondKey(key, FileName, true);
  if (OwnerOf(Ini, folded) == FileName) {
    slot.Key = folded;
    return slot;
  }
  const std::string second = SecondKey(key, FileName, false);
  const std::string secondOwner = OwnerOf(Ini, second);
  if (secondOwner.empty() || secondOwner == FileName) slot.Key = second;
  return slot;
}
}  // namespace

std::string TPositionStore::MakePositionKey(const std::string& Name) {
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

std::chrono::steady_clock::duration TPositionStore::SaveInterval() {
  static const int64_t seconds = [] {
    const char* text = std::getenv("PELVANCE_POSITION_SAVE_SECONDS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? int64_t(value) : int64_t(60);
  }();
  return std::chrono::seconds(seconds);
}

std::string TPositionStore::Read(const std::string& Section, const std::string& FileName,
                                 const std::string& Default) const {
  TIniFile ini(FIniName);
  const TSlot slot = FindSlot(ini, FileName);
  if (slot.Key.empty()) return Default;
  return ini.ReadString(Section, slot.Key, Default);
}

int32_t TPositionStore::ReadPosition(const std::string& FileName, int32_t DefaultPos) const {
  return StrToIntDef(Read(Positions, FileName, ""), DefaultPos);
}

void TPositionStore::Write(const std::string& Section, const std::string& FileName,
                           const std::string& Value) {
  // One replace for the value and its path, decided on the file as it is
  // under the save lock: another copy may have taken the key meanwhile.
  TIniUpdate update(FIniName);
  TIniFile ini(FIniName);
  const TSlot slot = FindSlot(ini, FileName);
  if (!slot.LastTextOwns.empty())
    ini.WriteString(PositionFiles, MakePositionKey(FileName), slot.LastTextOwns);
  if (!slot.Key.empty()) {
    if (Value.empty()) {
      ini.DeleteKey(Section, slot.Key);
    } else {
      ini.WriteString(Section, slot.Key, Value);
      ini.WriteString(PositionFiles, slot.Key, EscapeIniPath(FileName));
      ini.WriteString(PositionTimes, slot.Key, std::to_string(int64_t(std::time(nullptr))));
    }
  }
  update.Commit();
}

void TPositionStore::WritePosition(const std::string& FileName, int32_t Pos) {
  Write(Positions, FileName, std::to_string(Pos));
}

size_t TPositionStore::Prune(const std::vector<std::string>& Keep) {
  const std::optional<int64_t> size = RegularFileSize(FIniName);
  if (!size || *size <= PruneSize) return 0;
  TIniUpdate update(FIniName);
  TIniFile ini(FIniName);
  std::set<std::string> kept;
  for (const std::string& name : Keep) {
    if (name.empty()) continue;
    kept.insert(MakePositionKey(name));  // an older copy's entry may be the file's
    const TSlot slot = FindSlot(ini, name);
    if (!slot.Key.empty()) kept.insert(slot.Key);
  }
  // Every slot that holds anything, with its path and its last write.
  struct TEntry {
    std::string Owner;
    int64_t Time = 0;
  };
  std::map<std::string, TEntry> entries;
  for (const char* section : FileSections)
    for (auto& [key, value] : ini.ReadSection(section)) {
      TEntry& e = entries[key];
      if (std::string_view(section) == PositionFiles) e.Owner = UnescapeIniPath(value);
      if (std::string_view(section) == PositionTimes) e.Time = StrToIntDef(value, 0);
    }
  std::vector<std::string> gone;
  std::vector<std::pair<int64_t, std::string>> live;
  for (const auto& [key, e] : entries) {
    if (kept.count(key) > 0) continue;
    if (!e.Owner.empty() && !FileExists(e.Owner))
      gone.push_back(key);
    else
      live.emplace_back(e.Time, key);
  }
  // The most recent first; of equal times (older entries have none) the
  // key decides, so that a prune is the same on every run.
  std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  const size_t room = KeptEntries > kept.size() ? KeptEntries - kept.size() : 0;
  for (size_t i = room; i < live.size(); ++i) gone.push_back(live[i].second);
  // Committed even with nothing to remove: an update inside another one
  // left without Commit would make the outer one write nothing.
  for (const char* section : FileSections) ini.DeleteKeys(section, gone);
  update.Commit();
  return gone.size();
}
