// TeX hyphenation files as found beside the program: stripping comments,
// finding the pattern block, splitting it, loading the patterns, and
// hyphenating words with them.
//
// Input: the pattern file's text, then (after a "~~~~" line) words to
// hyphenate, separated by blanks. The letters of every pattern are
// hyphenated too, since they are the words that patterns match.
//
// Hyphenation is compared with a plain implementation of the method (every
// substring up to the longest key looked up in a map, no prefix filter, no
// other shortcuts) built from the loaded records, and its positions must be
// ascending and within the word.
//
// A pattern set costs a large hash table, so one set lives across inputs
// (each load must replace all of the one before); a set made new for the
// input is compared with it now and then.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void CheckStripComments(const std::string& Text, const std::string& Stripped) {
  // Every comment sign goes, with or without the rest of its line; nothing
  // is added.
  FUZZ_CHECK(Stripped.find('%') == std::string::npos);
  FUZZ_CHECK(Stripped.size() <= Text.size());
  // Text without a comment sign is left as it is.
  if (Text.find('%') == std::string::npos) FUZZ_CHECK(Stripped == Text);
  // What stands before the first comment is kept.
  const size_t first = Text.find('%');
  if (first != std::string::npos) FUZZ_CHECK(Stripped.compare(0, first, Text, 0, first) == 0);
}

void CheckSplit(std::string_view Block, const std::vector<std::string_view>& Tokens) {
  const char* end = Block.data() + Block.size();
  const char* prev = Block.data();
  for (std::string_view t : Tokens) {
    FUZZ_CHECK(!t.empty());
    FUZZ_CHECK(t.data() >= prev && t.data() + t.size() <= end);
    // A token starts at no separator and holds no zero byte.
    FUZZ_CHECK(uint8_t(t[0]) > 32);
    FUZZ_CHECK(t.find('\0') == std::string_view::npos);
    // Between two tokens stand only separators.
    for (const char* p = prev; p < t.data(); ++p) FUZZ_CHECK(uint8_t(*p) >= 1 && uint8_t(*p) <= 32);
    prev = t.data() + t.size();
  }
}

// Checks the records against the tokens they came from, read again here.
void CheckRecords(TTexHyphens& H, const std::vector<std::string_view>& Tokens) {
  int32_t record = 0;
  int32_t letterPool = 0;
  std::string letters;
  std::vector<TTexStep> steps;
  for (std::string_view t : Tokens) {
    if (t.empty() || t[0] == '%') continue;
    letters.clear();
    steps.clear();
    int32_t segment = 0;
    bool fits = true;
    for (char c : t) {
      if (IsDigit(c)) {
        if (steps.size() < size_t(MaxPatternSteps)) {
          fits = fits && segment <= 255;
          steps.push_back({uint8_t(segment), uint8_t(c - '0')});
        }
        segment = 0;
      } else {
        letters += c;
        ++segment;
      }
    }
    if (steps.size() < size_t(MaxPatternSteps)) {
      fits = fits && segment <= 255;
      steps.push_back({uint8_t(segment), 0});
    }
    if (!fits || letters.size() > 32767) continue;  // left out: the record could not hold it

    FUZZ_CHECK(record < H.Count());
    const TTexPattern& r = H.Item(record);
    FUZZ_CHECK(r.Count == steps.size());
    for (size_t s = 0; s < steps.size(); ++s) {
      FUZZ_CHECK(r.Steps[s].Skip == steps[s].Skip);
      FUZZ_CHECK(r.Steps[s].Value == steps[s].Value);
    }
    FUZZ_CHECK(r.KeyStart == letterPool);
    FUZZ_CHECK(r.KeyLen == int32_t(letters.size()));
    FUZZ_CHECK(int64_t(r.KeyStart) + r.KeyLen <= H.Letters().Count());
    FUZZ_CHECK(std::string_view(H.Letters().Items().data() + r.KeyStart, size_t(r.KeyLen)) ==
               letters);
    letterPool += r.KeyLen;
    ++record;
  }
  FUZZ_CHECK(record == H.Count());
}

// Liang's method with the set's own choices, step by step and slowly.
class TSlowHyphenator {
 public:
  explicit TSlowHyphenator(TTexHyphens& H) : FSet(H), FMap(H.Hash().CaseMap()) {
    // Every key, mapped, in one block; the map refers into it.
    FPool = Mapped(std::string_view(H.Letters().Items().data(), size_t(H.Letters().Count())));
    FKeys.reserve(size_t(H.Count()));
    for (int32_t k = 0; k < H.Count(); ++k) {
      const TTexPattern& r = H.Item(k);
      if (r.KeyLen <= 0) continue;
      // The first of equal keys is the one found.
      FKeys.emplace(std::string_view(FPool).substr(size_t(r.KeyStart), size_t(r.KeyLen)), k);
      FMaxKeyLen = std::max(FMaxKeyLen, int32_t(r.KeyLen));
    }
  }

  std::vector<int32_t> Hyphenate(const std::string& Word, int32_t MinLeft, int32_t MinRight) {
    int32_t len = int32_t(Word.size());
    auto trimmed = [](char c) {
      return c == ' ' || c == ')' || c == ',' || c == '-' || c == '.' || c == ';';
    };
    while (len > 0 && trimmed(Word[size_t(len) - 1])) --len;
    std::vector<int32_t> out;
    if (len == 0) return out;
    const std::string dotted = Mapped("." + Word.substr(0, size_t(len)) + ".");
    std::vector<uint8_t> values(size_t(len) + 4, 0);
    int32_t maxIndex = -1;
    for (int32_t i = 0; i < len; ++i) {
      for (int32_t n = len - i; n >= 1; --n) {
        const int32_t atStart = i == 0, atEnd = i + n == len;
        // No key is longer than the longest one.
        if (n + atStart + atEnd > FMaxKeyLen) continue;
        auto it = FKeys.find(
            std::string_view(dotted).substr(size_t(i + 1 - atStart), size_t(n + atStart + atEnd)));
        if (it == FKeys.end()) continue;
        const TTexPattern& r = FSet.Item(it->second);
        int32_t p = i + 2 - atStart;
        for (int32_t s = 0; s < r.Count; ++s) {
          p += r.Steps[s].Skip;
          values[size_t(p)] = std::max(values[size_t(p)], r.Steps[s].Value);
          maxIndex = std::max(maxIndex, p);
        }
      }
    }
    for (int32_t k = 0; k <= maxIndex; ++k)
      if (values[size_t(k)] & 1) out.push_back(k - 2);

    const bool(&letter)[256] = FSet.IsLetter();
    int32_t lead = 0;
    while (lead < len && !letter[uint8_t(Word[size_t(lead)])]) ++lead;
    int32_t span = len - lead;
    while (span > 0 && !letter[uint8_t(Word[size_t(lead + span - 1)])]) --span;
    if (lead != 0 || span != len) {
      MinLeft += lead;
      MinRight += len - lead - span;
    }
    if (!out.empty() && out.front() < MinLeft) out.erase(out.begin());
    if (!out.empty() && len - out.back() < MinRight) out.pop_back();
    // A break before the first or after the last character is no break.
    std::erase_if(out, [len](int32_t before) { return before < 1 || before > len - 1; });
    for (int32_t& p : out) ++p;
    return out;
  }

 private:
  std::string Mapped(std::string_view s) const {
    std::string m(s);
    for (char& c : m) c = char(FMap[uint8_t(c)]);
    return m;
  }

  TTexHyphens& FSet;
  const uint8_t* FMap;
  std::string FPool;
  std::unordered_map<std::string_view, int32_t> FKeys;
  int32_t FMaxKeyLen = 0;
};

// The trimmed length that positions must stay within.
int32_t TrimmedLength(const std::string& Word) {
  int32_t len = int32_t(Word.size());
  while (len > 0) {
    const char c = Word[size_t(len) - 1];
    if (c != ' ' && c != ')' && c != ',' && c != '-' && c != '.' && c != ';') break;
    --len;
  }
  return len;
}

std::vector<int32_t> HyphenateWith(TTexHyphens& H, const std::string& Word) {
  static TLongBuffer positions;
  positions.Clear();
  const int32_t n = H.Hyphenate(Word, positions, 2, 2);
  FUZZ_CHECK(n == positions.Count());
  return std::vector<int32_t>(positions.Items().begin(), positions.Items().end());
}

// Names the word in a failure report: an input holds many.
void PrintPositions(const char* What, const std::string& Word, const std::vector<int32_t>& P) {
  std::fprintf(stderr, "%s \"%s\":", What, Word.c_str());
  for (int32_t p : P) std::fprintf(stderr, " %d", p);
  std::fprintf(stderr, "\n");
}

void CheckPositions(const std::string& Word, const std::vector<int32_t>& Got) {
  // A hyphen may stand before a character of the word that has at least
  // one character before it: positions 2 .. length, ascending.
  const int32_t len = TrimmedLength(Word);
  for (size_t k = 0; k < Got.size(); ++k) {
    if (Got[k] < 2 || Got[k] > len || (k > 0 && Got[k - 1] >= Got[k]))
      PrintPositions("positions of", Word, Got);
    FUZZ_CHECK(Got[k] >= 2 && Got[k] <= len);
    FUZZ_CHECK(k == 0 || Got[k - 1] < Got[k]);
  }
}

std::vector<std::string> WordsOf(const std::string& Text,
                                 const std::vector<std::string_view>& Tokens) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < Text.size() && words.size() < 48) {
    size_t end = Text.find_first_of(" \t\r\n", at);
    if (end == std::string::npos) end = Text.size();
    if (end > at) words.push_back(Text.substr(at, end - at));
    at = end + 1;
  }
  for (std::string_view t : Tokens) {
    if (words.size() >= 96) break;
    std::string w;
    for (char c : t)
      if (!IsDigit(c) && c != '.') w += c;
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

// Lives across inputs, so that every load replaces the one before.
TTexHyphens& ReusedSet() {
  static TTexHyphens set(GetACP());
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto pieces = SplitFuzzInput(Data, Size, 2);
  const std::string& text = pieces[0];

  const std::string stripped = StripTexComments(text);
  CheckStripComments(text, stripped);
  std::string block;
  const bool hasBlock = ExtractPatterns(stripped, block);
  if (hasBlock) {
    FUZZ_CHECK(block.find('}') == std::string::npos);
    FUZZ_CHECK(stripped.find("\\patterns{") != std::string::npos);
  } else {
    const size_t open = stripped.find("\\patterns{");
    FUZZ_CHECK(open == std::string::npos || stripped.find('}', open) == std::string::npos);
  }
  const std::vector<std::string_view> tokens = SplitPatterns(block);
  CheckSplit(block, tokens);

  TTexHyphens& loaded = ReusedSet();
  const int32_t before = loaded.Count();
  loaded.LoadFromText(text);
  // One input in sixteen (chosen by its size, so the same input always
  // does) is also loaded into a new set, which must agree with the reused
  // one.
  std::unique_ptr<TTexHyphens> made;
  if (Size % 16 == 0) {
    made = std::make_unique<TTexHyphens>(GetACP());
    made->LoadFromText(text);
  }
  if (!hasBlock) {
    // No block: nothing loaded, and a set keeps what it held.
    FUZZ_CHECK(loaded.Count() == before);
    if (made) FUZZ_CHECK(made->Count() == 0);
    return 0;
  }
  CheckRecords(loaded, tokens);
  if (made) FUZZ_CHECK(made->Count() == loaded.Count());

  TSlowHyphenator slow(loaded);
  for (const std::string& word : WordsOf(pieces[1], tokens)) {
    const std::vector<int32_t> got = HyphenateWith(loaded, word);
    CheckPositions(word, got);
    // Whatever the set held before, a load replaces all of it.
    if (made) FUZZ_CHECK(HyphenateWith(*made, word) == got);
    // Quadratic in the word's length: long words are left to the checks above.
    if (word.size() <= 80) {
      const std::vector<int32_t> want = slow.Hyphenate(word, 2, 2);
      if (want != got) {
        PrintPositions("positions of", word, got);
        PrintPositions("the method gives for", word, want);
      }
      FUZZ_CHECK(want == got);
    }
  }
  return 0;
}
