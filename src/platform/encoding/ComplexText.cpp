#include "platform/encoding/ComplexText.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace {

bool IsSharedScript(char32_t Ch) {
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(UChar32(Ch), &err);
  return U_FAILURE(err) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
}

}  // namespace

bool CharNeedsShaping(char32_t Ch) {
  // Plain ASCII is by far the most common case and never complex.
  if (Ch < 0x80) return false;
  const UChar32 c = UChar32(Ch);
  const int8_t type = u_charType(c);
  if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK)
    return true;
  switch (u_charDirection(c)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
      return true;
    default:
      break;
  }
  if (Ch == 0x200C || Ch == 0x200D) return true;
  if (u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR)) return true;
  switch (u_getIntPropertyValue(c, UCHAR_JOINING_TYPE)) {
    case U_JT_DUAL_JOINING:
    case U_JT_LEFT_JOINING:
    case U_JT_RIGHT_JOINING:
    case U_JT_JOIN_CAUSING:
      return true;
    default:
      break;
  }
  switch (u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE)) {
    case U_HST_LEADING_JAMO:
    case U_HST_VOWEL_JAMO:
    case U_HST_TRAILING_JAMO:
      return true;
    default:
      break;
  }
  // The syllabic category marks the letters of the scripts whose clusters
  // are built by the shaper; shared characters that carry one (digits, the
  // no-break space, dashes, the dotted circle) only take part in those
  // clusters and stay simple on their own.
  if (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_OTHER &&
      !IsSharedScript(Ch))
    return true;
  if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) ||
      u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER) ||
      u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR))
    return true;
  // Tag characters spell the subdivision flags after a black flag.
  return Ch >= 0xE0020 && Ch <= 0xE007F;
}

bool NeedsShaping(std::u32string_view Run) {
  for (char32_t ch : Run)
    if (CharNeedsShaping(ch)) return true;
  return false;
}
