#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// National-language functions for 8-bit text in a Windows code page, backed
// by ICU: byte -> Unicode by the code page, classify or upper-case in
// Unicode, and back to the byte (a result with no byte in the code page
// leaves the byte unchanged).

// A Windows code page (1252, 1251, 874, ...): the one an 8-bit text is in.
// It travels with the text from loading to layout, hyphenation, language
// detection, find and paste, so that a book keeps its own script whatever
// the desktop's language is.
using TCodePage = uint32_t;

using LCID = uint32_t;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr uint32_t LCMAP_LOWERCASE = 0x00000100;
constexpr uint32_t LCMAP_UPPERCASE = 0x00000200;

constexpr uint32_t CT_CTYPE1 = 0x0001;
constexpr uint16_t C1_UPPER = 0x0001;
constexpr uint16_t C1_LOWER = 0x0002;
constexpr uint16_t C1_DIGIT = 0x0004;
constexpr uint16_t C1_SPACE = 0x0008;
constexpr uint16_t C1_PUNCT = 0x0010;
constexpr uint16_t C1_CNTRL = 0x0020;
constexpr uint16_t C1_BLANK = 0x0040;
constexpr uint16_t C1_XDIGIT = 0x0080;
constexpr uint16_t C1_ALPHA = 0x0100;

// The user's ANSI code page: from the locale's language (LC_ALL, LC_CTYPE,
// LANG, the first one set) as Windows maps languages to code pages.
uint32_t GetACP();
// The same mapping for a locale name such as "ru_RU.UTF-8" or "de".
uint32_t AnsiCodePageForLocale(const std::string& LocaleName);
// Tests (and only tests) pin the user's code page; 0 returns to the environment.
void SetUserAnsiCodePage(uint32_t CodePage);

// The code page of a Windows character set (0 and 1 mean the user's ANSI one).
uint32_t CharsetToCodePage(uint8_t Charset);

// The Unicode character a byte stands for in a code page; a byte the code
// page leaves undefined stands for U+00xx.
char32_t ByteToUnicode(uint32_t CodePage, uint8_t Byte);
// The byte of a character in a code page, exact mappings only.
bool UnicodeToByte(uint32_t CodePage, char32_t Ch, uint8_t& Byte);
// Whole strings: 8-bit text in a code page to UTF-8 (and back with
// Utf8ToCodePage).
std::string AnsiToUtf8(const std::string& Text, uint32_t CodePage);

// Unicode text into 8-bit text in a code page, as Windows converts it: a
// character becomes its own byte, else the byte ICU's best-fit mapping gives
// it, else "?". An ill-formed sequence (each maximal ill-formed part of one,
// as ICU reads it) is U+FFFD and so "?" as well; nothing stops the
// conversion. ASCII stays ASCII in every code page.
std::string Utf8ToCodePage(const std::string& Text, uint32_t CodePage);
// The same from Src[0, Size) to Out, which may be Src itself or lie before
// it (a conversion in place, behind a byte-order mark): the output is never
// longer than the input and never runs ahead of what is still to be read.
// Returns the output's length.
size_t ConvertUtf8ToCodePage(const char* Src, size_t Size, uint32_t CodePage, char* Out);
// Converts Data[0, Size) in place as ConvertUtf8ToCodePage does, as long as
// it is well-formed UTF-8 (IsValidUtf8): true with the result's length in
// Length. At the first ill-formed sequence it stops and returns false with
// Stop at that sequence's offset; the bytes before Stop may then have been
// overwritten (the caller restores them), those from Stop on are untouched.
// So a text is checked and converted in one pass.
bool ConvertValidUtf8ToCodePage(char* Data, size_t Size, uint32_t CodePage, size_t& Length,
                                size_t& Stop);
// UTF-16 in the given byte order (without its byte-order mark), under the
// same contract. A lone surrogate or an odd last byte becomes "?".
size_t ConvertUtf16ToCodePage(const char* Src, size_t Size, bool BigEndian, uint32_t CodePage,
                              char* Out);

// Whether Data[0, Size) is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut off at the end).
// NonAscii, when given, tells whether any byte is 0x80 or above; it is
// meaningful only for a true result.
bool IsValidUtf8(const char* Data, size_t Size, bool* NonAscii = nullptr);

// The code page a locale identifier's language uses for 8-bit text; the
// user's ANSI code page for LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT.
TCodePage CodePageForLcid(LCID Locale);
// Whether a code page has one byte per character (every Windows code page
// but the East Asian double-byte ones).
bool IsSingleByteCodePage(TCodePage CodePage);
// The 256 bytes of a code page upper-cased, each on its own (a byte whose
// capital has no byte of its own stays as it is).
std::array<uint8_t, 256> UpperCaseMap(TCodePage CodePage);
// The CT_CTYPE1 bits of the 256 bytes of a code page.
std::array<uint16_t, 256> CharTypeTable(TCodePage CodePage);

// How often each character of the Basic Multilingual Plane occurs in a text
// (index: the character; ASCII is not counted, as every code page has it),
// and at index AstralCount how many characters lie beyond that plane.
using TCharCounts = std::vector<uint32_t>;
constexpr char32_t AstralCount = 0x10000;
// Counts the characters of UTF-8 text. Strict: stops and returns false at
// the first ill-formed sequence; otherwise ill-formed parts are skipped.
// NonAscii, when given, tells whether any character was counted.
bool CountUtf8Characters(const char* Data, size_t Size, bool Strict, TCharCounts& Counts,
                         bool* NonAscii = nullptr);
// Counts the characters of UTF-16 text (without its byte-order mark).
void CountUtf16Characters(const char* Data, size_t Size, bool BigEndian, TCharCounts& Counts);
// The code page that fits a Unicode text best: of the single-byte Windows
// code pages 1250 to 1258 and 874, the one that has a byte of its own for
// the most of the counted characters; a tie goes to Locale (the user's ANSI
// code page) when it is among the best, else to the first of 1252, 1250,
// 1251, 1253 ... 1258, 874. A Locale with double-byte text (932, 936, 949,
// 950) is kept as it is.
TCodePage FitCodePage(const TCharCounts& Counts, TCodePage Locale);

// An 8-bit encoding the program reads texts in: a Windows code page
// ("windows-1251") or another one ("KOI8-R", "ISO-8859-5", "IBM866"). Its
// text is converted into the Windows code page WindowsCodePage, the one of
// the same script. Code is the code page number the encoding's own table
// is known by.
struct TByteEncoding {
  const char* Name;
  TCodePage Code;
  TCodePage WindowsCodePage;
};
// The 8-bit encodings offered by name, Windows code pages first.
const std::vector<TByteEncoding>& ByteEncodings();
// The encoding of that name (ignoring case), or nullptr.
const TByteEncoding* FindByteEncoding(const std::string& Name);
// Byte B of text in code page From becomes Table[B] in code page To (its
// own character, else ICU's best fit, else "?").
std::array<uint8_t, 256> RecodeTable(TCodePage From, TCodePage To);

// The Windows national-language functions the program uses. Locale is
// LOCALE_USER_DEFAULT (or LOCALE_SYSTEM_DEFAULT): the user's ANSI code page.
// Lengths of -1 mean zero-terminated. Results as on Windows: LCMapStringA
// returns the number of bytes written (0 on failure), CharUpperBuffA the
// number of bytes processed, GetStringTypeExA whether it succeeded.
int32_t LCMapStringA(LCID Locale, uint32_t MapFlags, const char* Src, int32_t SrcLen, char* Dest,
                     int32_t DestLen);
uint32_t CharUpperBuffA(char* Buffer, uint32_t Length);
bool GetStringTypeExA(LCID Locale, uint32_t InfoType, const char* Src, int32_t SrcLen,
                      uint16_t* CharType);
// Case-insensitive comparison of 8-bit strings in the user's code page
// (negative, 0 or positive).
int32_t AnsiCompareText(const std::string& A, const std::string& B);
