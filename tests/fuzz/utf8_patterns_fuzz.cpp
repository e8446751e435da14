// Pattern files in UTF-8: any text loads into a set that numbers its own
// letters, or is refused when they are too many; every word gets ascending
// breaks inside it, none inside a cluster; and where the patterns and the
// word are plain ASCII the set breaks exactly as a set in a code page does.
//
// Input: the pattern file's text, then (after a "~~~~" line) words to
// hyphenate, separated by blanks. The letters of every pattern are
// hyphenated too.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Letters.h"

namespace {

std::vector<int32_t> HyphenateWith(TTexHyphens& H, const std::string& Word) {
  TLongBuffer positions;
  const int32_t n = H.Hyphenate(Word, positions, 2, 2);
  FUZZ_CHECK(n == positions.FCount);
  return std::vector<int32_t>(positions.FItems, positions.FItems + positions.FCount);
}

bool IsAscii(std::string_view S) {
  return std::all_of(S.begin(), S.end(), [](char c) { return uint8_t(c) < 0x80; });
}

std::vector<std::string> WordsOf(const std::string& Text, const std::string& Block) {
  std::vector<std::string> words;
  auto split = [&](const std::string& S, bool DropDigits) {
    size_t at = 0;
    while (at < S.size() && words.size() < 64) {
      size_t end = S.find_first_of(" \t\r\n", at);
      if (end == std::string::npos) end = S.size();
      std::string w;
      for (size_t k = at; k < end; ++k)
        if (!DropDigits || ((S[k] < '0' || S[k] > '9') && S[k] != '.')) w += S[k];
      if (!w.empty() && w.size() <= 200) words.push_back(w);
      at = end + 1;
    }
  };
  split(Text, false);
  split(Block, true);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto pieces = SplitFuzzInput(Data, Size, 2);
  const std::string& text = pieces[0];

  TTexHyphens set(CodePageUtf8);
  const bool loaded = set.LoadFromText(text);
  FUZZ_CHECK(!set.AsciiOnly());
  if (!loaded) {
    FUZZ_CHECK(set.FCount == 0);
    return 0;
  }
  std::string block;
  ExtractPatterns(StripTexComments(text), block);

  // The same text read as a set in a code page, to hold plain ASCII to.
  TTexHyphens western(1252);
  const bool ascii = IsAscii(block);
  if (ascii) western.LoadFromText(text);

  for (const std::string& word : WordsOf(pieces[1], block)) {
    const std::vector<int32_t> got = HyphenateWith(set, word);
    const std::u32string chars = DecodeUtf8(word);
    for (size_t k = 0; k < got.size(); ++k) {
      FUZZ_CHECK(got[k] >= 2 && size_t(got[k]) <= chars.size());
      FUZZ_CHECK(k == 0 || got[k - 1] < got[k]);
      FUZZ_CHECK(!JoinsCluster(chars[size_t(got[k] - 2)], chars[size_t(got[k] - 1)]));
    }
    if (ascii && IsAscii(word)) FUZZ_CHECK(HyphenateWith(western, word) == got);
  }
  return 0;
}
