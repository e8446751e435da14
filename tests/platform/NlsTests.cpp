#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/encoding/Nls.h"

namespace {

// Pins the user's code page for one test and returns to the environment's.
class TUserCodePage {
 public:
  explicit TUserCodePage(uint32_t CodePage) { SetUserAnsiCodePage(CodePage); }
  ~TUserCodePage() { SetUserAnsiCodePage(0); }
};

using TByteMap = std::array<uint8_t, 256>;

TByteMap Identity() {
  TByteMap m;
  for (int b = 0; b < 256; ++b) m[size_t(b)] = uint8_t(b);
  return m;
}

TByteMap ExpectedUpper1252() {
  TByteMap m = Identity();
  for (int b = 0x61; b <= 0x7A; ++b) m[size_t(b)] = uint8_t(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) m[size_t(b)] = uint8_t(b - 0x20);
  m[0x9A] = 0x8A;
  m[0x9C] = 0x8C;
  m[0x9E] = 0x8E;
  m[0xFF] = 0x9F;
  return m;
}

TByteMap ExpectedUpper1251() {
  TByteMap m = Identity();
  for (int b = 0x61; b <= 0x7A; ++b) m[size_t(b)] = uint8_t(b - 0x20);
  for (int b = 0xE0; b <= 0xFF; ++b) m[size_t(b)] = uint8_t(b - 0x20);
  const std::pair<uint8_t, uint8_t> pairs[] = {
      {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
      {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
  for (auto [lower, upper] : pairs) m[lower] = upper;
  return m;
}

std::set<int> Letters(std::initializer_list<std::pair<int, int>> Ranges) {
  std::set<int> s;
  for (int b = 'A'; b <= 'Z'; ++b) s.insert(b);
  for (int b = 'a'; b <= 'z'; ++b) s.insert(b);
  for (auto [lo, hi] : Ranges)
    for (int b = lo; b <= hi; ++b) s.insert(b);
  return s;
}

struct TCodePageCase {
  uint32_t CodePage;
  TByteMap Upper;
  std::set<int> Alpha;
};

TEST(Nls, UpperCaseAndLettersMatchWindowsTables) {
  const TCodePageCase cases[] = {
      {1252, ExpectedUpper1252(),
       Letters({{0x83, 0x83},
                {0x8A, 0x8A},
                {0x8C, 0x8C},
                {0x8E, 0x8E},
                {0x9A, 0x9A},
                {0x9C, 0x9C},
                {0x9E, 0x9F},
                {0xAA, 0xAA},
                {0xB5, 0xB5},
                {0xBA, 0xBA},
                {0xC0, 0xD6},
                {0xD8, 0xF6},
                {0xF8, 0xFF}})},
      {1251, ExpectedUpper1251(),
       Letters({{0x80, 0x81},
                {0x83, 0x83},
                {0x8A, 0x8A},
                {0x8C, 0x90},
                {0x9A, 0x9A},
                {0x9C, 0x9F},
                {0xA1, 0xA3},
                {0xA5, 0xA5},
                {0xA8, 0xA8},
                {0xAA, 0xAA},
                {0xAF, 0xAF},
                {0xB2, 0xB5},
                {0xB8, 0xB8},
                {0xBA, 0xBA},
                {0xBC, 0xFF}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    TUserCodePage pin(c.CodePage);

    // The hash table's two ways of building its case map: all 256 bytes in one
    // call, and one byte at a time.
    char all[256], mapped[256];
    for (int b = 0; b < 256; ++b) all[b] = char(b);
    ASSERT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, all, 256, mapped, 256), 256);
    uint16_t types[256];
    ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, all, 256, types));
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(b);
      EXPECT_EQ(uint8_t(mapped[b]), c.Upper[size_t(b)]);
      char one = char(b);
      ASSERT_EQ(CharUpperBuffA(&one, 1), 1u);
      EXPECT_EQ(uint8_t(one), c.Upper[size_t(b)]);
      EXPECT_EQ((types[b] & C1_ALPHA) != 0, c.Alpha.count(b) == 1);
    }
  }
}

TEST(Nls, CharacterTypeBits) {
  TUserCodePage pin(1252);
  struct {
    uint8_t Byte;
    uint16_t Set, Clear;
  } rows[] = {
      {'A', C1_ALPHA | C1_UPPER | C1_XDIGIT, C1_LOWER | C1_DIGIT},
      {'g', C1_ALPHA | C1_LOWER, C1_XDIGIT | C1_UPPER},
      {'7', C1_DIGIT | C1_XDIGIT, C1_ALPHA},
      {' ', C1_SPACE | C1_BLANK, C1_PUNCT | C1_CNTRL},
      {'\t', C1_SPACE | C1_BLANK | C1_CNTRL, C1_PUNCT},
      {'\n', C1_SPACE | C1_CNTRL, C1_BLANK},
      {',', C1_PUNCT, C1_ALPHA | C1_SPACE},
      {0x80, C1_PUNCT, C1_ALPHA},             // euro sign
      {0x81, C1_CNTRL, C1_ALPHA | C1_PUNCT},  // undefined: U+0081
      {0xA0, C1_SPACE | C1_BLANK, C1_PUNCT},  // no-break space
      {0xDF, C1_ALPHA | C1_LOWER, C1_UPPER},  // sharp s
      {0xB5, C1_ALPHA | C1_LOWER, C1_UPPER},  // micro sign
      {0x88, 0, C1_ALPHA},         // modifier circumflex: a modifier letter, yet no letter
      {0xD7, C1_PUNCT, C1_ALPHA},  // multiplication sign
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.Byte));
    uint16_t t = 0;
    const char ch = char(r.Byte);
    ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &ch, 1, &t));
    EXPECT_EQ(t & r.Set, r.Set);
    EXPECT_EQ(t & r.Clear, 0);
  }
  uint16_t t[2];
  EXPECT_FALSE(GetStringTypeExA(LOCALE_USER_DEFAULT, 2 /* CT_CTYPE2 */, "a", 1, t));
  EXPECT_FALSE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, "a", 0, t));
  // A length of -1 covers the terminating NUL too.
  ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, "a", -1, t));
  EXPECT_NE(t[1] & C1_CNTRL, 0);
}

TEST(Nls, LocaleGivesCodePage) {
  const std::pair<const char*, uint32_t> rows[] = {
      {"ru_RU.UTF-8", 1251},
      {"uk_UA", 1251},
      {"be_BY.UTF-8", 1251},
      {"bg_BG", 1251},
      {"mk_MK", 1251},
      {"kk_KZ", 1251},
      {"sr_RS", 1251},
      {"sr_RS@latin", 1250},
      {"sr-Latn-RS", 1250},
      {"pl_PL.UTF-8", 1250},
      {"cs_CZ", 1250},
      {"hu_HU", 1250},
      {"hr_HR", 1250},
      {"ro_RO", 1250},
      {"sq_AL", 1250},
      {"el_GR.UTF-8", 1253},
      {"tr_TR.UTF-8", 1254},
      {"az_AZ", 1254},
      {"az_AZ@cyrillic", 1251},
      {"he_IL", 1255},
      {"ar_EG.UTF-8", 1256},
      {"fa_IR", 1256},
      {"ur_PK", 1256},
      {"lt_LT", 1257},
      {"lv_LV", 1257},
      {"et_EE", 1257},
      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874},
      {"de_DE.UTF-8", 1252},
      {"en_US", 1252},
      {"C", 1252},
      {"POSIX", 1252},
      {"C.UTF-8", 1252},
      {"", 1252},
      {"RU", 1251},
      {"russian", 1252},
  };
  for (auto [name, page] : rows) EXPECT_EQ(AnsiCodePageForLocale(name), page) << name;
}

TEST(Nls, CharsetGivesCodePage) {
  TUserCodePage pin(1251);
  const std::pair<uint8_t, uint32_t> rows[] = {
      {0, 1251},   {1, 1251},   {2, 42},     {128, 932},  {129, 949},  {134, 936},  {136, 950},
      {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
      {222, 874},  {238, 1250}, {255, 866},  {77, 10000}, {44, 1251},  {100, 1251},
  };
  for (auto [charset, page] : rows) EXPECT_EQ(CharsetToCodePage(charset), page) << int(charset);
  EXPECT_EQ(GetACP(), 1251u);
}

TEST(Nls, ByteToUnicodeKeepsUndefinedBytes) {
  const std::tuple<uint32_t, uint8_t, char32_t> rows[] = {
      {1252, 'A', U'A'},       {1252, 0x80, U'\u20AC'}, {1252, 0x81, U'\u0081'},
      {1252, 0x9F, U'\u0178'}, {1252, 0xE9, U'\u00E9'}, {1251, 0x98, U'\u0098'},
      {1251, 0xC0, U'\u0410'}, {1251, 0xB9, U'\u2116'}, {1251, 0xA8, U'\u0401'},
      {1250, 0xA5, U'\u0104'}, {1253, 0xC1, U'\u0391'}, {1255, 0xE0, U'\u05D0'},
      {874, 0xA1, U'\u0E01'},  {42, 'A', U'\uF041'},    {42, 0x0A, U'\n'},
      {932, 0xB1, U'\uFF71'},  {932, 0x88, U'\u0088'},  // half-width katakana, lead byte
      {1361, 0xC1, U'\u00C1'},                          // a code page without a converter: Latin-1
  };
  for (auto [page, byte, ch] : rows) {
    EXPECT_EQ(uint32_t(ByteToUnicode(page, byte)), uint32_t(ch)) << page << " " << int(byte);
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToByte(page, ch, back));
    EXPECT_EQ(back, byte);
  }
  uint8_t b = 0;
  EXPECT_FALSE(UnicodeToByte(1252, U'\u0410', b));
}

TEST(Nls, Utf8Conversions) {
  EXPECT_EQ(AnsiToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2", 1251),
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  EXPECT_EQ(Utf8ToCodePage("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 1251),
            "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80", 1252), "caf\xC3\xA9 \xE2\x82\xAC");
  // Cyrillic has no byte in the western code page; a broken sequence counts as one character.
  EXPECT_EQ(Utf8ToCodePage("a\xD0\x9F"
                           "b\xE2\x82"
                           "c",
                           1252),
            "a?b?c");
  EXPECT_EQ(Utf8ToCodePage("\xF0\x9F\x98\x80", 1252), "?");
  // Every byte survives the round trip, undefined ones included.
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  for (uint32_t page : {1250u, 1251u, 1252u, 1253u, 1257u})
    EXPECT_EQ(Utf8ToCodePage(AnsiToUtf8(all, page), page), all) << page;
  EXPECT_EQ(AnsiToUtf8("\x93\xFA\x96\x7B", 932), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(Utf8ToCodePage("\xE6\x97\xA5\xE6\x9C\xAC\xD0\x96", 932).substr(0, 4),
            "\x93\xFA\x96\x7B");
}

std::string EncodeUtf8(char32_t C) {
  std::string s;
  if (C < 0x80) {
    s += char(C);
  } else if (C < 0x800) {
    s += char(0xC0 | C >> 6);
    s += char(0x80 | (C & 0x3F));
  } else {
    s += char(0xE0 | C >> 12);
    s += char(0x80 | (C >> 6 & 0x3F));
    s += char(0x80 | (C & 0x3F));
  }
  return s;
}

// What a character becomes, asked of ICU one character at a time: the code
// page's own byte when it has one, else ICU's best fit, else "?"; nothing for
// a character ICU drops.
std::string ExpectedByte(UConverter* Conv, uint32_t CodePage, char32_t C, UErrorCode& Err) {
  uint8_t own = 0;
  if (UnicodeToByte(CodePage, C, own)) return std::string(1, char(own));
  const UChar u = UChar(C);
  char out[8];
  const int32_t n = ucnv_fromUChars(Conv, out, sizeof out, &u, 1, &Err);
  return n <= 1 ? std::string(out, size_t(n)) : "?";
}

struct TConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// Every BMP character, densely packed (two-byte sequences back to back, as in
// Cyrillic words) and each one between ASCII letters, converted by the table
// path and checked against ICU character by character; the checking
// conversion in place must agree.
TEST(Nls, Utf8ToSingleByteMatchesIcuForEveryBmpCharacter) {
  for (uint32_t page : {1250u, 1251u, 1252u, 1253u, 1255u, 1256u, 1257u}) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, TConverterCloser> conv(
        ucnv_open(("windows-" + std::to_string(page)).c_str(), &err));
    ASSERT_TRUE(U_SUCCESS(err)) << page;
    err = U_ZERO_ERROR;
    ucnv_setFallback(conv.get(), true);
    ucnv_setSubstChars(conv.get(), "?", 1, &err);
    std::string dense, denseWant, spaced, spacedWant;
    for (char32_t c = 1; c < 0x10000; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      const std::string u8 = EncodeUtf8(c), want = ExpectedByte(conv.get(), page, c, err);
      ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err) << " " << page << " U+" << std::hex
                                  << uint32_t(c);
      dense += u8;
      denseWant += want;
      spaced += u8 + "a";
      spacedWant += want + "a";
    }
    const std::string got = Utf8ToCodePage(dense, page);
    ASSERT_EQ(got.size(), denseWant.size()) << page;
    for (size_t k = 0; k < got.size(); ++k)
      ASSERT_EQ(uint8_t(got[k]), uint8_t(denseWant[k])) << page << " at output " << k;
    EXPECT_EQ(Utf8ToCodePage(spaced, page), spacedWant) << page;
    size_t length = 0, stop = 0;
    ASSERT_TRUE(ConvertValidUtf8ToCodePage(dense.data(), dense.size(), page, length, stop)) << page;
    dense.resize(length);
    EXPECT_EQ(dense, denseWant) << page;
  }
}

// Ill-formed sequences among ASCII and two-byte letters: each maximal
// ill-formed part is one "?", and the checking conversion stops at it.
TEST(Nls, IllFormedUtf8AmongLetters) {
  const struct {
    const char* Bytes;
    const char* Want;
  } cases[] = {
      {"\xE0\x80\x80", "???"},                                // overlong three bytes
      {"\xED\xA0\x80", "???"},                                // surrogate
      {"\xC0\x80", "??"},                                     // overlong two bytes
      {"\xC1\xBF", "??"},      {"\xD0", "?"},                 // lead without a trail
      {"\xE2\x82", "?"},                                      // cut short
      {"\xF0\x9F\x98", "?"},   {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\x80\xBF", "??"},                                     // trails alone
  };
  const std::string before = "ab\xD0\x9F\xD1\x80", after = "\xD0\xB8x\xD0\xB2\xD0\xB5 cdef";
  for (const auto& c : cases) {
    const std::string text = before + c.Bytes + after;
    EXPECT_EQ(Utf8ToCodePage(text, 1251), "ab\xCF\xF0" + std::string(c.Want) + "\xE8x\xE2\xE5 cdef")
        << c.Want;
    std::string t = text;
    size_t length = 0, stop = 0;
    EXPECT_FALSE(ConvertValidUtf8ToCodePage(t.data(), t.size(), 1251, length, stop));
    EXPECT_EQ(stop, before.size()) << c.Want;
    EXPECT_EQ(t.substr(stop), text.substr(stop)) << c.Want;
  }
}

TEST(Nls, CompareTextIgnoresCaseOfTheCodePage) {
  TUserCodePage pin(1251);
  EXPECT_EQ(AnsiCompareText("\xEF\xF0\xE8\xE2\xE5\xF2 world", "\xCF\xD0\xC8\xC2\xC5\xD2 WORLD"), 0);
  EXPECT_EQ(AnsiCompareText("\xB8", "\xA8"), 0);  // yo
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("", "a"), 0);
}

TEST(Nls, MapStringContract) {
  TUserCodePage pin(1252);
  char out[8] = {};
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, "abc", 3, out, 2), 0);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, 0, "abc", 3, out, 8), 0);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LOWERCASE, "abc", 3, out, 8),
            0);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, "abc", 0, out, 8), 0);
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, "ab\xE7", -1, out, 8), 4);
  EXPECT_STREQ(out, "AB\xC7");
  EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, "AB\x9F", 3, out, 8), 3);
  EXPECT_EQ(std::string(out, 3), "ab\xFF");
  // A Russian locale identifier maps through code page 1251 whatever the user's page is.
  EXPECT_EQ(LCMapStringA(0x0419, LCMAP_UPPERCASE, "\xE0\xFF", 2, out, 8), 2);
  EXPECT_EQ(std::string(out, 2), "\xC0\xDF");
}

}  // namespace

// Of the single-byte Windows code pages, the one with a byte for the most
// characters; ties go to the user's, then to the western one.
TEST(Nls, FitCodePageCountsWhatEachPageHas) {
  struct TRow {
    const char* Utf8;
    uint32_t Locale;
    uint32_t Want;
  } rows[] = {
      {"\xD1\x87\xD0\xB0\xD0\xB9", 1252, 1251},          // чай
      {"\xCE\xBA\xCE\xB1\xCE\xBB\xCF\x8C", 1251, 1253},  // καλό
      {"\xC5\x99\xC3\xAD\xC5\xA1", 1252, 1250},          // říš
      {"gr\xC3\xBC\xC3\x9F"
       "e",
       1251, 1252},  // grüße: 1252 before 1250
      {"gr\xC3\xBC\xC3\x9F"
       "e",
       1250, 1250},                                                  // the user's wins the tie
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", 1253, 1253},                // quotes are everywhere
      {"plain", 1251, 1251},                                         // nothing counted
      {"\xD1\x87 \xD0\xB0 \xC3\xA9 \xC3\xA9 \xC3\xA9", 1251, 1252},  // the most characters
      {"\xE0\xB8\x81", 1252, 874},                                   // Thai
      {"\xD1\x87", 932, 932},  // double-byte locales keep theirs
  };
  for (const TRow& r : rows) {
    TCharCounts counts;
    ASSERT_TRUE(CountUtf8Characters(r.Utf8, std::strlen(r.Utf8), true, counts));
    EXPECT_EQ(FitCodePage(counts, r.Locale), r.Want) << r.Utf8;
  }
  TCharCounts counts;
  EXPECT_FALSE(CountUtf8Characters("a\xC3", 2, true, counts));
  EXPECT_TRUE(CountUtf8Characters("a\xC3", 2, false, counts));
}

// Encodings other than Windows code pages are read through their own
// tables into the Windows code page of their script.
TEST(Nls, RecodesOtherEncodingsIntoWindowsCodePages) {
  ASSERT_NE(FindByteEncoding("koi8-r"), nullptr);
  EXPECT_EQ(FindByteEncoding("koi8-r")->WindowsCodePage, 1251u);
  EXPECT_EQ(FindByteEncoding("no such"), nullptr);
  struct TRow {
    const char* Name;
    uint8_t From, To;
  } rows[] = {
      {"KOI8-R", 0xC1, 0xE0},       // а
      {"KOI8-U", 0xA6, 0xB3},       // і
      {"IBM866", 0x80, 0xC0},       // А
      {"ISO-8859-5", 0xD0, 0xE0},   // а
      {"ISO-8859-7", 0xE1, 0xE1},   // α
      {"ISO-8859-2", 0xB9, 0x9A},   // š
      {"ISO-8859-15", 0xBD, 0x9C},  // œ
      {"windows-1251", 0xE0, 0xE0},
  };
  for (const TRow& r : rows) {
    const TByteEncoding* e = FindByteEncoding(r.Name);
    ASSERT_NE(e, nullptr) << r.Name;
    EXPECT_EQ(RecodeTable(e->Code, e->WindowsCodePage)[r.From], r.To) << r.Name;
  }
}
