#include "detection/Detection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "detection/CommonWords.h"
#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Paths.h"
#include "text/OneLineText.h"

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '-';
}

// One scoring step at Pos: Consumed as CountWordHyphens counts it, and the
// word taken, if the step took one.
bool TakeStep(const TOneLineText& Text, int32_t Pos, std::string& Word, int32_t& Consumed) {
  Consumed = 0;
  Word.clear();
  int32_t b = Pos;
  while (Text.InRange(b) && IsSeparator(Text.CharAt(b))) {
    ++b;
    ++Consumed;
  }
  // A step that began on separators ends there: the word after them is the
  // next step's.
  int32_t a = Pos;
  while (Text.InRange(a) && !IsSeparator(Text.CharAt(a))) {
    Word.push_back(Text.CharAt(a));
    ++a;
  }
  if (a <= b) return false;
  Consumed += a - b;
  return true;
}

// Classic TeX pattern file names that carry their language without a
// separator, by the letters they start with ("czhyph2.tex": "czhyph").
struct TAlias {
  std::string_view Stem;
  const char* Language;
};
constexpr TAlias Aliases[] = {
    {"hyphen", "en"},  {"ushyphen", "en"}, {"ukhyphen", "en"}, {"gehyph", "de"},  {"dehyph", "de"},
    {"dehypht", "de"}, {"dehyphn", "de"},  {"frhyph", "fr"},   {"eshyph", "es"},  {"ithyph", "it"},
    {"nehyph", "nl"},  {"pthyph", "pt"},   {"plhyph", "pl"},   {"czhyph", "cs"},  {"skhyph", "sk"},
    {"huhyph", "hu"},  {"ruhyph", "ru"},   {"ruhyphen", "ru"}, {"ukrhyph", "uk"}, {"bghyph", "bg"},
    {"grhyph", "el"},
};

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Bytes stripped from both ends of a word: ASCII punctuation and the code
// page's quotation marks, dashes and ellipsis.
std::array<bool, 256> StrippedBytes(TCodePage CodePage) {
  std::array<bool, 256> strip{};
  for (int c = 0; c < 128; ++c)
    strip[size_t(c)] = c <= ' ' || c == 127 || (c > ' ' && c < '0') || (c > '9' && c < 'A') ||
                       (c > 'Z' && c < 'a') || (c > 'z' && c < 127);
  for (int c = 128; c < 256; ++c) {
    const char32_t u = ByteToUnicode(CodePage, uint8_t(c));
    strip[size_t(c)] = u == 0x00AB || u == 0x00BB || (u >= 0x2013 && u <= 0x2014) ||
                       (u >= 0x2018 && u <= 0x201F) || u == 0x2026 || u == 0x2039 || u == 0x203A;
  }
  return strip;
}

std::string Folded(std::string_view Word, const std::array<uint8_t, 256>& Map) {
  std::string s(Word);
  for (char& c : s) c = char(Map[uint8_t(c)]);
  return s;
}

}  // namespace

void CountWordHyphens(const TOneLineText& Text, int32_t Pos, TTexHyphens& Hyphens, int32_t& Points,
                      int32_t& Consumed) {
  Points = 0;
  std::string word;
  if (TakeStep(Text, Pos, word, Consumed)) {
    TLongBuffer positions;
    Points = Hyphens.Hyphenate(word, positions, 2, 2);
  }
}

std::vector<std::string> OpeningWords(const TOneLineText& Text, int32_t MaxSteps) {
  std::vector<std::string> words;
  std::string word;
  int32_t pos = 1, steps = 0, consumed;
  do {
    if (TakeStep(Text, pos, word, consumed)) words.push_back(word);
    pos += consumed;
    ++steps;
  } while (consumed != 0 && steps < MaxSteps);
  return words;
}

std::string PatternFileLanguage(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  size_t letters = 0;
  while (letters < name.size() && IsAsciiLetter(name[letters])) ++letters;
  std::string stem;
  for (size_t i = 0; i < letters; ++i) stem.push_back(AsciiLower(name[i]));
  if ((letters == 2 || letters == 3) && letters < name.size() &&
      (name[letters] == '_' || name[letters] == '-' || name[letters] == '.'))
    return stem;
  for (const TAlias& a : Aliases)
    if (a.Stem == stem) return a.Language;
  return "";
}

std::string GuessLanguage(const std::vector<std::string>& Words, TCodePage CodePage) {
  const auto map = UpperCaseMap(CodePage);
  const auto strip = StrippedBytes(CodePage);
  const auto lists = CommonWordLists();

  // Folded word -> the languages (a bit each, at most 64) that list it. The lists are
  // read in the text's code page; a word with a letter it lacks is left out.
  std::unordered_map<std::string, uint64_t> known;
  for (size_t l = 0; l < lists.size(); ++l) {
    const std::array<uint8_t, 256> recode = RecodeTable(lists[l].CodePage, CodePage);
    std::string_view rest = lists[l].Words;
    while (!rest.empty()) {
      size_t end = rest.find(' ');
      std::string word(rest.substr(0, end));
      bool kept = true;
      for (char& c : word) {
        const uint8_t b = recode[uint8_t(c)];
        kept = kept && (b != '?' || c == '?');
        c = char(b);
      }
      if (kept) known[Folded(word, map)] |= uint64_t(1) << l;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }

  std::vector<int32_t> hits(lists.size(), 0);
  for (const std::string& w : Words) {
    size_t first = 0, last = w.size();
    while (first < last && strip[uint8_t(w[first])]) ++first;
    while (last > first && strip[uint8_t(w[last - 1])]) --last;
    if (first == last) continue;
    auto it = known.find(Folded(std::string_view(w).substr(first, last - first), map));
    if (it == known.end()) continue;
    for (size_t l = 0; l < lists.size(); ++l)
      if (it->second & (uint64_t(1) << l)) ++hits[l];
  }

  size_t best = 0;
  bool unique = true;
  for (size_t l = 1; l < lists.size(); ++l) {
    if (hits[l] > hits[best]) {
      best = l;
      unique = true;
    } else if (hits[l] == hits[best]) {
      unique = false;
    }
  }
  if (!unique || hits[best] < 3) return "";
  return lists[best].Language;
}

int32_t DetectHyphenation(const TOneLineText& Text, TCodePage CodePage, THyphenBuffer& Catalogue,
                          int32_t MaxSteps) {
  const std::vector<std::string> words = OpeningWords(Text, MaxSteps);

  std::vector<int32_t> candidates;
  const std::string guess = GuessLanguage(words, CodePage);
  if (!guess.empty())
    for (int32_t k = 0; k < Catalogue.Count(); ++k)
      if (PatternFileLanguage(Catalogue.FileName(k)) == guess) candidates.push_back(k);
  if (candidates.empty())
    for (int32_t k = 0; k < Catalogue.Count(); ++k) candidates.push_back(k);

  // ASCII words read the same in every code page, and so does every set.
  const bool asciiWords = std::all_of(words.begin(), words.end(), [](const std::string& W) {
    return std::all_of(W.begin(), W.end(), [](char c) { return uint8_t(c) < 0x80; });
  });
  int32_t best = -1;
  int32_t bestScore = 0;
  TLongBuffer positions;
  for (int32_t k : candidates) {
    TTexHyphens* hyphens = Catalogue.TryGetHyphens(k);
    if (hyphens == nullptr || (!asciiWords && !SuitsCodePage(*hyphens, CodePage))) continue;
    // Every file sees the same steps, so the words are hyphenated directly
    // rather than walked again.
    int32_t score = 0;
    for (const std::string& w : words) {
      positions.Clear();
      score += hyphens->Hyphenate(w, positions, 2, 2);
    }
    // Strictly greater: on a tie the entry earlier in the catalogue stays.
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}
