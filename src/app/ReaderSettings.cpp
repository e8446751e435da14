/*
 * Holds one section's settings as ordered key/value strings. Load reads the listed keys from an
 * ini file. Value finds a key's string. ChangedFrom and Save compare against a snapshot of what
 * the file held, so only differing keys are written back.
 */
#include "app/ReaderSettings.h"

#include <algorithm>

#include "platform/settings/IniFile.h"

namespace {
// What no stored value can be: a read that gives it found no key.
const char* const NoValue = "\x01";
}  // namespace

TReaderSettings TReaderSettings::Load(const TIniFile& Ini, const std::string& Section,
                                      const std::vector<std::string>& Keys) {
  TValues values;
  for (const std::string& key : Keys) {
    // The sentinel default tells a missing key apart from one stored with an empty value.
    std::string value = Ini.ReadLongString(Section, key, NoValue);
    // Missing keys are left out, so Value gives nullopt for them and ChangedFrom counts them as
    // changed.
    if (value != NoValue) values.emplace_back(key, std::move(value));
  }
  return TReaderSettings(std::move(values));
}

std::vector<std::string> TReaderSettings::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : FValues) keys.push_back(key);
  return keys;
}

std::optional<std::string> TReaderSettings::Value(const std::string& Key) const {
  // Linear search; if a key were listed twice, the first pair wins.
  const auto it = std::find_if(FValues.begin(), FValues.end(),
                               [&Key](const auto& v) { return v.first == Key; });
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

TReaderSettings::TValues TReaderSettings::ChangedFrom(const TReaderSettings& Stored) const {
  TValues changed;
  for (const auto& [key, value] : FValues)
    if (Stored.Value(key) != value) changed.emplace_back(key, value);
  return changed;
}

void TReaderSettings::Save(TIniFile& Ini, const std::string& Section,
                           const TReaderSettings& Stored) const {
  for (const auto& [key, value] : ChangedFrom(Stored)) Ini.WriteString(Section, key, value);
}
