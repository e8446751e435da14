#include "platform/encoding/CharInfo.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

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

bool IsCombiningMark(char32_t Ch) {
  // No mark comes before the combining diacritics block.
  return Ch >= 0x300 && (U_GET_GC_MASK(UChar32(Ch)) & U_GC_M_MASK) != 0;
}

char32_t SimpleUpperCase(char32_t Ch) {
  if (Ch < 0x80) return Ch >= U'a' && Ch <= U'z' ? Ch - 32 : Ch;
  return char32_t(u_toupper(UChar32(Ch)));
}

std::u32string DecodeUtf8(std::string_view Text) {
  std::u32string out;
  out.reserve(Text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(Text.data());
  const int32_t n = int32_t(std::min<size_t>(Text.size(), INT32_MAX));
  for (int32_t i = 0; i < n;) {
    UChar32 ch;
    U8_NEXT(p, i, n, ch);
    out += ch < 0 ? U'?' : char32_t(ch);
  }
  return out;
}

void AppendUtf8(std::string& Out, char32_t Ch) {
  if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) Ch = U'?';
  if (Ch < 0x80) {
    Out += char(Ch);
  } else if (Ch < 0x800) {
    Out += char(0xC0 | (Ch >> 6));
    Out += char(0x80 | (Ch & 0x3F));
  } else if (Ch < 0x10000) {
    Out += char(0xE0 | (Ch >> 12));
    Out += char(0x80 | ((Ch >> 6) & 0x3F));
    Out += char(0x80 | (Ch & 0x3F));
  } else {
    Out += char(0xF0 | (Ch >> 18));
    Out += char(0x80 | ((Ch >> 12) & 0x3F));
    Out += char(0x80 | ((Ch >> 6) & 0x3F));
    Out += char(0x80 | (Ch & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char32_t ch : Text) AppendUtf8(out, ch);
  return out;
}
