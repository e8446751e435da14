#include "detection/Detection.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "detection/CommonWords.h"
#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Letters.h"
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

// The list with at least 3 hits and strictly more than any other; -1 when
// there is none.
int32_t ClearWinner(const std::vector<int32_t>& Hits) {
  if (Hits.empty()) return -1;
  size_t best = 0;
  bool unique = true;
  for (size_t l = 1; l < Hits.size(); ++l) {
    if (Hits[l] > Hits[best]) {
      best = l;
      unique = true;
    } else if (Hits[l] == Hits[best]) {
      unique = false;
    }
  }
  if (!unique || Hits[best] < 3) return -1;
  return int32_t(best);
}

// The languages of sets in UTF-8 and the script they are written in, so
// that a text's script names the files worth loading.
struct TLanguageScript {
  std::string_view Language;
  std::string_view Script;
};
constexpr TLanguageScript LanguageScripts[] = {
    {"hi", "Deva"}, {"mr", "Deva"}, {"ne", "Deva"}, {"sa", "Deva"}, {"bn", "Beng"},
    {"as", "Beng"}, {"gu", "Gujr"}, {"kn", "Knda"}, {"ml", "Mlym"}, {"or", "Orya"},
    {"pa", "Guru"}, {"ta", "Taml"}, {"te", "Telu"}, {"si", "Sinh"}, {"bo", "Tibt"},
};

std::string_view ScriptOfLanguage(std::string_view Language) {
  for (const TLanguageScript& l : LanguageScripts)
    if (l.Language == Language) return l.Script;
  return {};
}

// A word of a UTF-8 text without the characters around it that are neither
// letters nor marks (quotes, dandas, commas), case folded.
std::u32string FoldedCore(std::string_view Word) {
  const std::u32string w = DecodeUtf8(Word);
  size_t first = 0, last = w.size();
  while (first < last && !IsLetterOrMark(w[first])) ++first;
  while (last > first && !IsLetterOrMark(w[last - 1])) --last;
  std::u32string out = w.substr(first, last - first);
  for (char32_t& c : out) c = FoldCase(c);
  return out;
}

// The words of a UTF-8 text, at most MaxWords, split at white space and "-".
std::vector<std::string> Utf8Words(std::string_view Text, int32_t MaxWords) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < Text.size() && int32_t(words.size()) < MaxWords) {
    const size_t end = Text.find_first_of(" \t\r\n-", at);
    const size_t stop = end == std::string_view::npos ? Text.size() : end;
    if (stop > at) words.emplace_back(Text.substr(at, stop - at));
    at = stop + 1;
  }
  return words;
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

  const int32_t best = ClearWinner(hits);
  return best < 0 ? "" : lists[size_t(best)].Language;
}

namespace {

// The files of Pool whose name gives the language Guess; all of Pool when
// there is no guess or no such file.
std::vector<int32_t> FilesOfLanguage(const THyphenBuffer& Catalogue, std::vector<int32_t> Pool,
                                     const std::string& Guess) {
  std::vector<int32_t> files;
  if (!Guess.empty())
    for (int32_t k : Pool)
      if (PatternFileLanguage(Catalogue.FileName(k)) == Guess) files.push_back(k);
  return files.empty() ? Pool : files;
}

// The candidate whose pattern set finds the most break points in Words,
// among the sets Suits accepts; -1 when none finds any. Every file sees the
// same words, so they are hyphenated directly rather than walked again.
int32_t BestScoringFile(THyphenBuffer& Catalogue, const std::vector<int32_t>& Candidates,
                        const std::vector<std::string>& Words,
                        const std::function<bool(const TTexHyphens&)>& Suits) {
  int32_t best = -1;
  int32_t bestScore = 0;
  TLongBuffer positions;
  for (int32_t k : Candidates) {
    TTexHyphens* hyphens = Catalogue.TryGetHyphens(k);
    if (hyphens == nullptr || !Suits(*hyphens)) continue;
    int32_t score = 0;
    for (const std::string& w : Words) {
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

}  // namespace

int32_t DetectHyphenation(const TOneLineText& Text, TCodePage CodePage, THyphenBuffer& Catalogue,
                          int32_t MaxSteps) {
  const std::vector<std::string> words = OpeningWords(Text, MaxSteps);
  std::vector<int32_t> all(size_t(std::max(Catalogue.Count(), 0)));
  for (size_t k = 0; k < all.size(); ++k) all[k] = int32_t(k);
  const std::vector<int32_t> candidates =
      FilesOfLanguage(Catalogue, std::move(all), GuessLanguage(words, CodePage));

  // ASCII words read the same in every code page, and so does every set.
  const bool asciiWords = std::all_of(words.begin(), words.end(), [](const std::string& W) {
    return std::all_of(W.begin(), W.end(), [](char c) { return uint8_t(c) < 0x80; });
  });
  return BestScoringFile(Catalogue, candidates, words, [&](const TTexHyphens& Hyphens) {
    return asciiWords || SuitsCodePage(Hyphens, CodePage);
  });
}

bool ScriptHasUtf8Sets(std::string_view Script) {
  return !Script.empty() &&
         std::any_of(std::begin(LanguageScripts), std::end(LanguageScripts),
                     [&](const TLanguageScript& l) { return l.Script == Script; });
}

std::string GuessUtf8Language(const std::vector<std::string>& Words) {
  const std::span<const TCommonWordsUtf8> lists = CommonWordListsUtf8();
  std::vector<std::vector<std::u32string>> known(lists.size());
  for (size_t l = 0; l < lists.size(); ++l)
    for (const std::string& w : Utf8Words(lists[l].Words, INT32_MAX))
      known[l].push_back(FoldedCore(w));
  std::vector<int32_t> hits(lists.size(), 0);
  for (const std::string& w : Words) {
    const std::u32string core = FoldedCore(w);
    if (core.empty()) continue;
    for (size_t l = 0; l < lists.size(); ++l)
      if (std::find(known[l].begin(), known[l].end(), core) != known[l].end()) ++hits[l];
  }
  const int32_t best = ClearWinner(hits);
  return best < 0 ? "" : lists[size_t(best)].Language;
}

int32_t DetectUtf8Hyphenation(std::string_view Utf8, THyphenBuffer& Catalogue, int32_t MaxWords) {
  const std::vector<std::string> words = Utf8Words(Utf8, MaxWords);
  std::string opening;
  for (const std::string& w : words) opening += w + ' ';
  const std::string_view script = DominantScript(opening);
  if (!ScriptHasUtf8Sets(script)) return -1;

  std::vector<int32_t> files;
  for (int32_t k = 0; k < Catalogue.Count(); ++k) {
    const std::string language = PatternFileLanguage(Catalogue.FileName(k));
    if (language.empty() || ScriptOfLanguage(language) == script) files.push_back(k);
  }
  const std::vector<int32_t> candidates =
      FilesOfLanguage(Catalogue, std::move(files), GuessUtf8Language(words));
  return BestScoringFile(Catalogue, candidates, words,
                         [&](const TTexHyphens& Hyphens) { return Hyphens.Script() == script; });
}
