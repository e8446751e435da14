#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/encoding/MultiByte.h"
#include "platform/encoding/Nls.h"

// The form a text's bytes are in.
enum TByteForm : uint8_t {
  bfBytes,    // 8-bit text in a code page (or pure ASCII)
  bfUtf8,     // UTF-8, with or without its byte-order mark
  bfUtf16LE,  // UTF-16, little-endian
  bfUtf16BE,  // UTF-16, big-endian
  // East Asian multi-byte text (Shift-JIS, GB18030...), Source naming it
  // by its code page (see MultiByteCodePage)
  bfMultiByte,
};

// The code page number a multi-byte encoding is known by (932 for
// Shift-JIS, 20932, 54936, 950, 949), and back; nothing for other numbers.
TCodePage MultiByteCodePage(TMultiByteEncoding Encoding);
std::optional<TMultiByteEncoding> MultiByteEncodingOf(TCodePage CodePage);

// How a text's bytes were turned into the line: what they are read as and
// the code page the line is in. The decoder makes it, and the place mapper
// follows it to find the byte a character came from.
struct TReading {
  TByteForm Form = bfBytes;
  // 8-bit text only: the code page its bytes are in; 0 for pure ASCII.
  TCodePage Source = 0;
  // The code page of the line.
  TCodePage CodePage = 0;

  bool operator==(const TReading&) const = default;
};

// The bytes at the start of Data that Reading skips: a byte-order mark of
// its form.
size_t ReadingMarkLength(const TReading& Reading, const char* Data, size_t Size);
// 8-bit text is recoded byte by byte when it is in another single-byte code
// page than the line; otherwise its bytes are the line's.
bool ReadingRecodes(const TReading& Reading);

// What the user chose the bytes to be read as.
struct TEncodingChoice {
  enum TKind : uint8_t {
    ecAuto,       // recognised from the bytes
    ecUtf8,       // UTF-8
    ecUtf16,      // UTF-16, little-endian unless a byte-order mark says otherwise
    ecBytes,      // 8-bit text in Code, one of ByteEncodings
    ecMultiByte,  // multi-byte text in Code (see MultiByteCodePage)
  };
  TKind Kind = ecAuto;
  TCodePage Code = 0;

  bool operator==(const TEncodingChoice&) const = default;
};

// The names the settings file stores and the Encoding menu shows: "UTF-8",
// "UTF-16", the name of one of ByteEncodings or of a multi-byte encoding;
// empty (or a name no longer known) is Auto.
TEncodingChoice EncodingChoiceFromName(const std::string& Name);
// What a reading is called where the user sees it: "UTF-8", "UTF-16LE",
// "UTF-16BE", "ASCII", or the name of the 8-bit or multi-byte encoding
// ("KOI8-R", "windows-1251", "Shift-JIS").
std::string ReadingName(const TReading& Reading);
