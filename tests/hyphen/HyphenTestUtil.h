#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "text/Buffers.h"

namespace HyphenTest {

// Whether the system's word lists and the pattern files built from its
// hyphenation dictionaries must be there: CI (scripts/test) installs them
// and sets PELVANCE_REQUIRE_SYSTEM_DATA, so a test that would otherwise be
// skipped fails instead of passing unseen.
inline bool SystemDataRequired() {
  const char* v = std::getenv("PELVANCE_REQUIRE_SYSTEM_DATA");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

}  // namespace HyphenTest

// Skips the test for want of What, or fails it where the data is required.
#define SKIP_WITHOUT_SYSTEM_DATA(What)                                            \
  do {                                                                            \
    if (HyphenTest::SystemDataRequired()) {                                       \
      FAIL() << (What) << " is missing, and PELVANCE_REQUIRE_SYSTEM_DATA is set"; \
    }                                                                             \
    GTEST_SKIP() << (What);                                                       \
  } while (false)

namespace HyphenTest {

// "3 5": the positions Hyphenate gives, as the command-line tool prints them.
inline std::string Breaks(TTexHyphens& H, const std::string& Word, int32_t MinLeft = 2,
                          int32_t MinRight = 2) {
  TLongBuffer positions;
  int32_t n = H.Hyphenate(Word, positions, MinLeft, MinRight);
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(positions.Item(i));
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
