#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The texts opened last, newest first, and the "Recent texts" submenu made
// from them.
class TRecentTexts {
 public:
  static constexpr size_t MaxCount = 10;

  const std::vector<std::string>& Names() const { return FNames; }
  // Name goes to the front, once.
  void Add(const std::string& Name);
  // The list as stored, newest first: a name listed twice keeps its first
  // place, empty names are skipped.
  void Assign(std::vector<std::string> Names);
  void Remove(const std::string& Name);
  // Drops the texts that no longer exist.
  void DropMissing();

  // One item of the submenu; Index is the name's place in the list, -1 for
  // the item that stands for an empty list.
  struct TMenuEntry {
    std::string Caption;
    int32_t Index;
    bool Enabled;
  };
  // The submenu's items: never none, so that the menu's keyboard steps are
  // the same with and without recent texts.
  std::vector<TMenuEntry> MenuEntries() const;

 private:
  std::vector<std::string> FNames;
};
