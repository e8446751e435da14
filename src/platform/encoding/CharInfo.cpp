#include "platform/encoding/CharInfo.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

std::string_view ScriptCode(char32_t Ch) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(UChar32(Ch), &status);
  if (U_FAILURE(status)) return "Zzzz";
  const char* name = uscript_getShortName(script);
  return name != nullptr ? std::string_view(name) : std::string_view("Zzzz");
}

bool IsDefaultIgnorable(char32_t Ch) {
  return u_hasBinaryProperty(UChar32(Ch), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}
