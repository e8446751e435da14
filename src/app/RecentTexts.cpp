/*
 * Keeps a newest-first list of at most MaxCount names without duplicates. It can drop files no
 * longer on disk and builds the submenu items from the list.
 */
#include "app/RecentTexts.h"

#include <algorithm>

#include "platform/os/FileStream.h"

void TRecentTexts::Add(const std::string& Name) {
  std::erase(FNames, Name);
  FNames.insert(FNames.begin(), Name);
  if (FNames.size() > MaxCount) FNames.resize(MaxCount);
}

void TRecentTexts::Assign(std::vector<std::string> Names) {
  FNames.clear();
  // Walking from the end means each Add puts earlier names in front, so input order survives and a
  // duplicate keeps its first place.
  for (auto it = Names.rbegin(); it != Names.rend(); ++it)
    if (!it->empty()) Add(*it);
}

void TRecentTexts::Remove(const std::string& Name) {
  std::erase(FNames, Name);
}

void TRecentTexts::DropMissing() {
  std::erase_if(FNames, [](const std::string& Name) { return !FileExists(Name); });
}

std::vector<TRecentTexts::TMenuEntry> TRecentTexts::MenuEntries() const {
  std::vector<TMenuEntry> entries;
  for (size_t i = 0; i < FNames.size(); ++i) entries.push_back({FNames[i], int32_t(i), true});
  // Index -1 marks the placeholder item, which cannot be chosen.
  if (entries.empty()) entries.push_back({"No recent texts", -1, false});
  return entries;
}
