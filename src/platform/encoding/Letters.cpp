#include "platform/encoding/Letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/encoding/CharInfo.h"

bool IsLetterOrMark(char32_t Ch) {
  return (U_GET_GC_MASK(UChar32(Ch)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

char32_t FoldCase(char32_t Ch) {
  return char32_t(u_foldCase(UChar32(Ch), U_FOLD_CASE_DEFAULT));
}

bool JoinsCluster(char32_t Before, char32_t After) {
  switch (u_getIntPropertyValue(UChar32(After), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ:
      return true;
    default:
      break;
  }
  // The viramas that link two consonants into one conjunct (Devanagari,
  // Bengali, Gujarati, Oriya, Telugu, Malayalam); the Tamil, Kannada and
  // Gurmukhi ones end a syllable that stands on its own. A zero width
  // joiner before a letter asks for its half form.
  switch (Before) {
    case 0x094D:
    case 0x09CD:
    case 0x0ACD:
    case 0x0B4D:
    case 0x0C4D:
    case 0x0D4D:
    case 0x200D:
      return IsLetterOrMark(After);
    default:
      return false;
  }
}

namespace {

// Letters counted by script, in the order their scripts are first met.
class TScriptCount {
 public:
  explicit TScriptCount(int32_t Letters) : FLeft(Letters) {}
  // False once enough letters have been counted.
  bool Add(UChar32 Ch) {
    if (Ch < 0 || (U_GET_GC_MASK(Ch) & U_GC_L_MASK) == 0) return FLeft > 0;
    UErrorCode err = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(Ch, &err);
    if (U_FAILURE(err) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) return FLeft > 0;
    auto it = std::find_if(FCounts.begin(), FCounts.end(),
                           [script](const auto& c) { return c.first == script; });
    if (it == FCounts.end())
      FCounts.emplace_back(script, 1);
    else
      ++it->second;
    return --FLeft > 0;
  }
  std::string_view Dominant() const {
    if (FCounts.empty()) return {};
    auto best = FCounts.begin();
    for (auto it = FCounts.begin(); it != FCounts.end(); ++it)
      if (it->second > best->second) best = it;
    const char* name = uscript_getShortName(best->first);
    return name != nullptr ? std::string_view(name) : std::string_view();
  }

 private:
  int32_t FLeft;
  std::vector<std::pair<UScriptCode, int32_t>> FCounts;
};

}  // namespace

std::string_view DominantScript(std::string_view Utf8, int32_t Letters) {
  TScriptCount count(Letters);
  const auto* p = reinterpret_cast<const uint8_t*>(Utf8.data());
  const int32_t n = int32_t(std::min<size_t>(Utf8.size(), INT32_MAX));
  for (int32_t i = 0; i < n && Letters > 0;) {
    UChar32 ch;
    U8_NEXT(p, i, n, ch);
    if (!count.Add(ch)) break;
  }
  return count.Dominant();
}

std::string_view DominantScript(std::u32string_view Text, int32_t Letters) {
  TScriptCount count(Letters);
  for (size_t k = 0; k < Text.size() && Letters > 0; ++k)
    if (!count.Add(UChar32(Text[k]))) break;
  return count.Dominant();
}
