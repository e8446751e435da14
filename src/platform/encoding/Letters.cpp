#include "platform/encoding/Letters.h"

#include <unicode/uchar.h>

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
