#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Whether Ch belongs to a script written without spaces between words:
// ideographs, kana, bopomofo, Yi, and the South-East-Asian scripts (Thai,
// Lao, Khmer, Myanmar). Next to such a character a line may break where the
// Unicode line-break rules allow, not only after a space or a hyphen.
bool IsSpacelessScriptChar(char32_t Ch);

// The line-break opportunities of UTF-8 text by the Unicode rules, with
// dictionaries for Thai, Lao, Khmer and Myanmar: no break before closing
// punctuation or a small kana, none after opening punctuation. Not
// thread-safe: one breaker serves one thread.
class TLineBreaker {
 public:
  TLineBreaker();
  ~TLineBreaker();
  TLineBreaker(const TLineBreaker&) = delete;
  TLineBreaker& operator=(const TLineBreaker&) = delete;

  // The byte offsets in Text (ascending, each on a character boundary, 0 and
  // the end left out) before which a line may break. Empty when the rules
  // cannot be had.
  std::vector<uint32_t> Breaks(std::string_view Text);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
