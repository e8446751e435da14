#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/Hyphenator.h"

// Break points by word, as a pattern set would give them.
class TTableHyphenator : public TAbstractHyphenator {
 public:
  explicit TTableHyphenator(std::map<std::string, std::vector<int32_t>> Points)
      : FPoints(std::move(Points)) {}
  int32_t Hyphenate(const std::string& Word, TLongBuffer& Positions, int32_t, int32_t) override {
    Asked.push_back(Word);
    auto it = FPoints.find(Word);
    // A word missing from the map gives zero breaks and leaves Positions untouched.
    if (it == FPoints.end()) return 0;
    for (int32_t p : it->second) Positions.Add(p);
    return int32_t(it->second.size());
  }
  std::vector<std::string> Asked;

 private:
  std::map<std::string, std::vector<int32_t>> FPoints;
};
