#pragma once

#include <cstdint>
#include <string>

// National-language functions for 8-bit text in a Windows code page, backed
// by ICU: byte -> Unicode by the code page, classify or upper-case in
// Unicode, and back to the byte (a result with no byte in the code page
// leaves the byte unchanged).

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
// Whole strings: 8-bit text in a code page to UTF-8 and back. Utf8ToAnsi is
// Utf8ToCodePage.
std::string AnsiToUtf8(const std::string& Text, uint32_t CodePage);
std::string Utf8ToAnsi(const std::string& Text, uint32_t CodePage);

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
