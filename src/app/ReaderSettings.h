#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIniFile;

// The reading window's settings in one section of the settings file, as
// the values it writes ("Speed" = "300", "OnTop" = "0"), in the order
// written. A value type: the window makes one of what it shows now, and
// keeps one of what the file held when it was read or last written.
//
// Saving writes only what this run changed: the keys whose value differs
// from the one the file was known to hold. A key that another copy of the
// program changed meanwhile, and this run left alone, stays as that copy
// left it.
class TReaderSettings {
 public:
  using TValues = std::vector<std::pair<std::string, std::string>>;

  TReaderSettings() = default;
  explicit TReaderSettings(TValues Values) : FValues(std::move(Values)) {}

  // What Section of Ini holds for Keys (read whole); keys it lacks have no
  // value.
  static TReaderSettings Load(const TIniFile& Ini, const std::string& Section,
                              const std::vector<std::string>& Keys);

  const TValues& Values() const { return FValues; }
  std::vector<std::string> Keys() const;
  std::optional<std::string> Value(const std::string& Key) const;

  // The values of this one that Stored lacks or holds otherwise.
  TValues ChangedFrom(const TReaderSettings& Stored) const;
  // Writes ChangedFrom(Stored) to Section of Ini.
  void Save(TIniFile& Ini, const std::string& Section, const TReaderSettings& Stored) const;

 private:
  TValues FValues;
};
