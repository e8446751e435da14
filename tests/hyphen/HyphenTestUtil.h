#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "text/Buffers.h"

namespace HyphenTest {

// "3 5": the positions Hyphenate gives, as the command-line tool prints them.
inline std::string Breaks(TTexHyphens& H, const std::string& Word, int32_t MinLeft = 2,
                          int32_t MinRight = 2) {
  TLongBuffer positions;
  int32_t n = H.Hyphenate(Word, positions, MinLeft, MinRight);
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(positions.FItems[i]);
  return s;
}

inline std::unique_ptr<TTexHyphens> FromPatterns(const std::string& Patterns) {
  auto h = std::make_unique<TTexHyphens>(GetACP());
  h->LoadFromText("\\patterns{" + Patterns + "}");
  return h;
}

// Whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& Path);
// Lines of a UTF-8 word list converted to a code page; words that do not
// fit it are left out.
std::vector<std::string> ReadWords(const std::string& Path, uint32_t CodePage);

}  // namespace HyphenTest
