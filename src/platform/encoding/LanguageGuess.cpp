#include "platform/encoding/LanguageGuess.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/encoding/CodePageDetect.h"

namespace {

// Frequent words of each language spelt in ASCII only, so that they read the
// same whatever code page the rest of the text is in. Words that several
// groups share ("a", "de", "i", "o") are left out.
struct TWordGroup {
  TCodePage CodePage;
  std::string_view Words;
};
constexpr std::array<TWordGroup, 4> Groups{{
    {1252,
     // English, German, French, Spanish, Italian, Portuguese, Dutch and the
     // Scandinavian languages
     "the and of to is that it was for with he his on at by this had not are but from have "
     "der die das und ist nicht ein eine den von mit sich des auf dem ich sie auch als wie aber "
     "le la les des et est un une du que qui dans pour pas au sur il elle ce avec son sont mais "
     "el los las del y en se por con una para es al lo como pero sus su ha esta fue "
     "il di che e per della non sono gli nel alla ma come anche questo dei da "
     "os as do da dos das em um uma com ao mais ele ela foi seu sua "
     "het een en van dat op te zijn met voor er aan hij ze ik maar ook om bij "
     "og det er som til med ikke den har jeg var men han och att inte har jag"},
    {1250,
     // Polish, Czech, Slovak, Hungarian, Croatian, Slovene, Romanian
     "w z na nie to do jest jak po co od ale tak za przez jego tylko ich dla "
     "se je by jsem jako jeho jsou byl tak mi sa som ako bol sme "
     "az hogy nem egy meg van csak el mint ez azt volt mert ha vagy kell sem ki fel "
     "u su od ne kao iz ali bi sam li koji sve ili in so pa kot tudi ki bo ga jo "
     "si cu pe nu din care mai este sau ce pentru dar ca lui poate trebuie fost sunt"},
    {1257,
     // Lithuanian, Latvian
     "ir kad yra su tai ne bet jo kaip buvo jis ji per tik dar apie nuo jau "
     "un ar par uz no ka kas vai tas ari tikai bija lai ja vien esat tiek tika nav kuru"},
    {1254,
     // Turkish
     "ve bir bu da ile ama gibi daha en ne var olan kadar sonra diye her"},
}};

bool IsAsciiLetter(uint8_t B) {
  return (B >= 'a' && B <= 'z') || (B >= 'A' && B <= 'Z');
}

}  // namespace

TCodePage GuessCodePageFromWords(const char* Data, size_t Size) {
  // Word -> the groups that list it, a bit each.
  static const std::unordered_map<std::string, uint32_t> Known = [] {
    std::unordered_map<std::string, uint32_t> known;
    for (size_t g = 0; g < Groups.size(); ++g) {
      std::string_view rest = Groups[g].Words;
      while (!rest.empty()) {
        const size_t end = rest.find(' ');
        known[std::string(rest.substr(0, end))] |= uint32_t(1) << g;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
    }
    return known;
  }();

  const size_t n = std::min(Size, DetectionSample);
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  std::array<int32_t, Groups.size()> hits{};
  std::string word;
  size_t i = 0;
  while (i < n) {
    if (!IsAsciiLetter(p[i])) {
      ++i;
      continue;
    }
    // A word is a run of ASCII letters between bytes that are not letters of
    // any kind: a run touching a byte above ASCII is part of a longer word.
    const bool afterLetter = i > 0 && p[i - 1] >= 0x80;
    size_t end = i;
    word.clear();
    while (end < n && IsAsciiLetter(p[end])) word += char(p[end++] | 0x20);
    const bool beforeLetter = end < n && p[end] >= 0x80;
    i = end;
    if (afterLetter || beforeLetter) continue;
    auto it = Known.find(word);
    if (it == Known.end()) continue;
    for (size_t g = 0; g < Groups.size(); ++g)
      if (it->second & (uint32_t(1) << g)) ++hits[g];
  }
  size_t best = 0;
  for (size_t g = 1; g < Groups.size(); ++g)
    if (hits[g] > hits[best]) best = g;
  int32_t second = 0;
  for (size_t g = 0; g < Groups.size(); ++g)
    if (g != best) second = std::max(second, hits[g]);
  // A few words prove nothing, and a group must lead clearly: prose of any
  // of these languages has dozens of them on a page.
  if (hits[best] < 5 || hits[best] < 2 * second) return 0;
  return Groups[best].CodePage;
}
