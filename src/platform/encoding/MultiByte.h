#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The East Asian multi-byte encodings a text may come in. Their characters
// fit no single-byte code page, so their texts are read into UTF-8.
enum TMultiByteEncoding : uint8_t {
  meShiftJis,  // Japanese, with the Windows extensions (code page 932)
  meEucJp,     // Japanese
  meGb18030,   // Simplified Chinese; GBK and GB2312 are subsets of it
  meBig5,      // Traditional Chinese, with the Windows extensions (code page 950)
  meEucKr,     // Korean, with the Windows extensions (code page 949)
};

// The encodings in menu order.
const std::vector<TMultiByteEncoding>& MultiByteEncodings();
// The encoding's name as the Encoding menu and the settings show it
// ("Shift-JIS", "EUC-JP", "GB18030", "Big5", "EUC-KR").
std::string_view MultiByteEncodingName(TMultiByteEncoding Encoding);
// The encoding a name stands for, ignoring case: the names above and the
// usual aliases (uchardet's "SHIFT_JIS", "GB2312", "GBK", "BIG5", "CP949"...).
std::optional<TMultiByteEncoding> FindMultiByteEncoding(std::string_view Name);

// Data[0, Size) in Encoding as UTF-8. A byte sequence that stands for no
// character becomes "?", as in every other conversion of the program;
// nothing stops the conversion.
std::string DecodeMultiByte(TMultiByteEncoding Encoding, const char* Data, size_t Size);

// The bytes UTF-8 text takes in Encoding: what a program that held the text
// byte for byte in that encoding counted. A character the encoding lacks
// counts as its substitute.
size_t MultiByteLength(TMultiByteEncoding Encoding, std::string_view Utf8);

// The multi-byte encoding the bytes of a text are in, judged from their
// first bytes (as DetectByteEncoding reads them); nothing for a text that is
// ASCII, UTF-8 or in a single-byte encoding.
std::optional<TMultiByteEncoding> DetectMultiByteEncoding(const char* Data, size_t Size);
