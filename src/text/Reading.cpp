/*
 * Answers what the decoder and the menus ask about a reading: which byte-order mark to skip,
 * whether 8-bit bytes are recoded, and what a reading or encoding choice is called. One table
 * links each multi-byte encoding to its code page number, and both directions of that mapping walk
 * it.
 */
#include "text/Reading.h"

size_t ReadingMarkLength(const TReading& Reading, const char* Data, size_t Size) {
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  switch (Reading.Form) {
    case bfUtf8:
      return Size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
    case bfUtf16LE:
    case bfUtf16BE:
      // Either mark: a text read as UTF-16 against its own mark still loses it.
      return Size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)) ? 2
                                                                                             : 0;
    default:
      return 0;
  }
}

namespace {

struct TMultiBytePage {
  TMultiByteEncoding Encoding;
  TCodePage CodePage;
};
// A number found in no entry gives 0 from MultiByteCodePage and nothing from MultiByteEncodingOf.
constexpr TMultiBytePage MultiBytePages[] = {
    {meShiftJis, 932}, {meEucJp, 20932}, {meGb18030, 54936}, {meBig5, 950}, {meEucKr, 949},
};

}  // namespace

TCodePage MultiByteCodePage(TMultiByteEncoding Encoding) {
  for (const TMultiBytePage& m : MultiBytePages)
    if (m.Encoding == Encoding) return m.CodePage;
  return 0;
}

std::optional<TMultiByteEncoding> MultiByteEncodingOf(TCodePage CodePage) {
  for (const TMultiBytePage& m : MultiBytePages)
    if (m.CodePage == CodePage) return m.Encoding;
  return std::nullopt;
}

bool ReadingRecodes(const TReading& Reading) {
  // Recoding needs a known source page (0 means pure ASCII) that differs from the line's page, and
  // the line's page must be single-byte.
  return Reading.Form == bfBytes && Reading.Source != 0 && Reading.Source != Reading.CodePage &&
         IsSingleByteCodePage(Reading.CodePage);
}

TEncodingChoice EncodingChoiceFromName(const std::string& Name) {
  // Names must match exactly. An unknown or empty name falls through to the default choice, ecAuto
  // with Code 0.
  if (Name == "UTF-8") return {TEncodingChoice::ecUtf8, 0};
  if (Name == "UTF-16") return {TEncodingChoice::ecUtf16, 0};
  if (const TByteEncoding* e = FindByteEncoding(Name)) return {TEncodingChoice::ecBytes, e->Code};
  if (const auto m = FindMultiByteEncoding(Name))
    return {TEncodingChoice::ecMultiByte, MultiByteCodePage(*m)};
  return {};
}

std::string ReadingName(const TReading& Reading) {
  switch (Reading.Form) {
    case bfUtf8:
      return "UTF-8";
    case bfUtf16LE:
      return "UTF-16LE";
    case bfUtf16BE:
      return "UTF-16BE";
    case bfMultiByte:
      if (const auto m = MultiByteEncodingOf(Reading.Source))
        return std::string(MultiByteEncodingName(*m));
      break;
    default:
      break;
  }
  // This is reached by 8-bit readings, and by a multi-byte reading whose Source is not in the
  // table. A Source of 1251 missing from ByteEncodings reads "windows-1251".
  if (Reading.Source == 0) return "ASCII";
  for (const TByteEncoding& e : ByteEncodings())
    if (e.Code == Reading.Source) return e.Name;
  return "windows-" + std::to_string(Reading.Source);
}
