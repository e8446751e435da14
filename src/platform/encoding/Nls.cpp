#include "platform/encoding/Nls.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/encoding/CharInfo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Code pages that are not plain ICU converters.
constexpr uint32_t cpSymbol = 42;
constexpr uint32_t cpWestern = 1252;

// What one code page means for a single byte, in both directions. Built once
// per code page and never freed, so pointers to it stay valid for the run.
struct TCodePageTable {
  std::array<char32_t, 256> ToUnicode{};
  std::unordered_map<char32_t, uint8_t> FromUnicode;  // exact mappings only
  std::array<uint8_t, 256> Upper{};
  std::array<uint8_t, 256> Lower{};
  std::array<uint16_t, 256> Type{};  // CT_CTYPE1 bits
  bool MultiByte = false;            // lead bytes exist
  std::string ConverterName;         // empty: no ICU converter
  // The byte of every BMP character for a single-byte code page: exact
  // mappings first, then ICU's best fit, else "?". Built on the first
  // conversion from Unicode (128 KiB).
  mutable std::once_flag BestFitOnce;
  mutable std::unique_ptr<uint16_t[]> BestFit;  // byte, or DropChar
  // The same for two-byte UTF-8 sequences, indexed by the sequence's two
  // bytes as they lie in memory (lead byte low): the byte of U+0080..U+07FF,
  // or a value above 0xFF for a dropped character and for any pair that is
  // not a well-formed two-byte sequence. Built with BestFit (128 KiB).
  mutable std::unique_ptr<uint16_t[]> Pairs;
};

uint8_t MapCase(const TCodePageTable& t, uint8_t b, bool Upper);
uint16_t CharType1(char32_t ch);

struct TConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverterPtr = std::unique_ptr<UConverter, TConverterCloser>;

TConverterPtr OpenConverter(const std::string& Name) {
  if (Name.empty()) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  TConverterPtr conv(ucnv_open(Name.c_str(), &err));
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

// ICU knows the Windows code pages under a few spellings; the first one that
// opens is the one used.
std::string FindConverterName(uint32_t CodePage) {
  for (const TByteEncoding& e : ByteEncodings())
    if (e.Code == CodePage && e.Code != e.WindowsCodePage && OpenConverter(e.Name)) return e.Name;
  const std::string num = std::to_string(CodePage);
  const std::string candidates[] = {"windows-" + num, "ibm-" + num, "cp" + num};
  for (const auto& name : candidates)
    if (OpenConverter(name)) return name;
  if (CodePage == 10000) return "macintosh";
  return {};
}

std::unique_ptr<TCodePageTable> BuildTable(uint32_t CodePage) {
  auto table = std::make_unique<TCodePageTable>();
  for (uint32_t b = 0; b < 256; ++b) table->ToUnicode[b] = char32_t(b);

  if (CodePage == cpSymbol) {
    // The symbol code page puts every printable byte into the private-use
    // block that symbol fonts are indexed by; controls stay as they are.
    for (uint32_t b = 0x20; b < 256; ++b) table->ToUnicode[b] = char32_t(0xF000 + b);
  } else {
    table->ConverterName = FindConverterName(CodePage);
    TConverterPtr conv = OpenConverter(table->ConverterName);
    if (conv) {
      table->MultiByte = ucnv_getMaxCharSize(conv.get()) > 1;
      UErrorCode err = U_ZERO_ERROR;
      ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
      for (uint32_t b = 0; b < 256; ++b) {
        const char src = char(b);
        UChar dest[4];
        err = U_ZERO_ERROR;
        ucnv_reset(conv.get());
        const int32_t n = ucnv_toUChars(conv.get(), dest, 4, &src, 1, &err);
        // A lead byte on its own, an undefined byte or a byte that maps to
        // more than one character keeps its Latin-1 meaning. Controls are
        // the same in every Windows code page (ICU's IBM tables swap some).
        const bool control = b < 0x20 || b == 0x7F;
        if (!control && U_SUCCESS(err) && n == 1 && dest[0] != 0xFFFD)
          table->ToUnicode[b] = dest[0];
      }
    }
  }
  for (uint32_t b = 0; b < 256; ++b) table->FromUnicode.emplace(table->ToUnicode[b], uint8_t(b));
  for (uint32_t b = 0; b < 256; ++b) {
    table->Upper[b] = MapCase(*table, uint8_t(b), true);
    table->Lower[b] = MapCase(*table, uint8_t(b), false);
    table->Type[b] = CharType1(table->ToUnicode[b]);
  }
  return table;
}

class TCodePageCache {
 public:
  const TCodePageTable& Get(uint32_t CodePage) {
    std::lock_guard<std::mutex> lock(FLock);
    auto& slot = FTables[CodePage];
    if (!slot) slot = BuildTable(CodePage);
    return *slot;
  }

 private:
  std::mutex FLock;
  std::map<uint32_t, std::unique_ptr<TCodePageTable>> FTables;
};

TCodePageCache& Cache() {
  static TCodePageCache cache;
  return cache;
}

// ByteToUnicode runs once per glyph, so each thread remembers the last table
// it looked up and skips the lock while the code page stays the same.
const TCodePageTable& TableFor(uint32_t CodePage) {
  thread_local uint32_t lastPage = 0;
  thread_local const TCodePageTable* lastTable = nullptr;
  if (!lastTable || lastPage != CodePage) {
    lastTable = &Cache().Get(CodePage);
    lastPage = CodePage;
  }
  return *lastTable;
}

// ---- the user's code page --------------------------------------------------

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (s == item) return true;
  return false;
}

std::atomic<uint32_t> GUserCodePage{0};

uint32_t EnvironmentCodePage() {
  static const uint32_t page = [] {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(var);
      if (value && *value) return AnsiCodePageForLocale(value);
    }
    return cpWestern;
  }();
  return page;
}

// The OEM (console) code page that Windows pairs with an ANSI code page.
uint32_t OemCodePage(uint32_t Ansi) {
  switch (Ansi) {
    case 1250:
      return 852;
    case 1251:
      return 866;
    case 1253:
      return 737;
    case 1254:
      return 857;
    case 1255:
      return 862;
    case 1256:
      return 720;
    case 1257:
      return 775;
    case 1258:
      return 1258;
    case 874:
      return 874;
    default:
      return 850;
  }
}

// Upper or lower case of one byte: through Unicode and back, and unchanged
// when the other case has no byte of its own in the code page.
uint8_t MapCase(const TCodePageTable& t, uint8_t b, bool Upper) {
  const char32_t ch = t.ToUnicode[b];
  const char32_t mapped = char32_t(Upper ? u_toupper(UChar32(ch)) : u_tolower(UChar32(ch)));
  if (mapped == ch) return b;
  auto it = t.FromUnicode.find(mapped);
  return it == t.FromUnicode.end() ? b : it->second;
}

uint16_t CharType1(char32_t ch) {
  const UChar32 c = UChar32(ch);
  const int8_t cat = u_charType(c);
  uint16_t type = 0;
  const bool cased = u_toupper(c) != c || u_tolower(c) != c || u_totitle(c) != c;
  if (cat == U_UPPERCASE_LETTER || cat == U_LOWERCASE_LETTER || cat == U_TITLECASE_LETTER ||
      cat == U_OTHER_LETTER || cased)
    type |= C1_ALPHA;
  if (u_hasBinaryProperty(c, UCHAR_UPPERCASE)) type |= C1_UPPER;
  if (u_hasBinaryProperty(c, UCHAR_LOWERCASE)) type |= C1_LOWER;
  if (cat == U_DECIMAL_DIGIT_NUMBER || (cat == U_OTHER_NUMBER && u_charDigitValue(c) >= 0))
    type |= C1_DIGIT;
  if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) type |= C1_SPACE;
  if (c == '\t' || cat == U_SPACE_SEPARATOR) type |= C1_BLANK;
  if (cat == U_CONTROL_CHAR) type |= C1_CNTRL;
  switch (cat) {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      type |= C1_PUNCT;
      break;
    default:
      break;
  }
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) type |= C1_XDIGIT;
  return type;
}

// The languages whose 8-bit text is not in the western code page, by
// primary language number. A language written in two scripts lists the
// sublanguages that take CodePage; the others take OtherCodePage.
struct TLanguagePage {
  uint16_t Language;
  TCodePage CodePage;
  std::array<uint8_t, 5> Sublanguages;  // none listed: all of them
  TCodePage OtherCodePage;
};
const TLanguagePage LanguagePages[] = {
    {0x19, 1251, {}, 0},  // Russian
    {0x22, 1251, {}, 0},  // Ukrainian
    {0x23, 1251, {}, 0},  // Belarusian
    {0x02, 1251, {}, 0},  // Bulgarian
    {0x2F, 1251, {}, 0},  // Macedonian
    {0x3F, 1251, {}, 0},  // Kazakh
    {0x40, 1251, {}, 0},  // Kyrgyz
    {0x44, 1251, {}, 0},  // Tatar
    {0x50, 1251, {}, 0},  // Mongolian
    {0x28, 1251, {}, 0},  // Tajik
    {0x6D, 1251, {}, 0},  // Bashkir
    {0x85, 1251, {}, 0},  // Yakut
    // Croatian, Serbian and Bosnian share one number: Cyrillic sublanguages.
    {0x1A, 1251, {0x03, 0x07, 0x08, 0x0A, 0x0C}, 1250},
    {0x15, 1250, {}, 0},         // Polish
    {0x05, 1250, {}, 0},         // Czech
    {0x1B, 1250, {}, 0},         // Slovak
    {0x0E, 1250, {}, 0},         // Hungarian
    {0x24, 1250, {}, 0},         // Slovenian
    {0x18, 1250, {}, 0},         // Romanian
    {0x1C, 1250, {}, 0},         // Albanian
    {0x42, 1250, {}, 0},         // Turkmen
    {0x08, 1253, {}, 0},         // Greek
    {0x1F, 1254, {}, 0},         // Turkish
    {0x2C, 1251, {0x02}, 1254},  // Azeri: Cyrillic or Latin
    {0x43, 1251, {0x02}, 1254},  // Uzbek: Cyrillic or Latin
    {0x0D, 1255, {}, 0},         // Hebrew
    {0x01, 1256, {}, 0},         // Arabic
    {0x29, 1256, {}, 0},         // Persian
    {0x20, 1256, {}, 0},         // Urdu
    {0x63, 1256, {}, 0},         // Pashto
    {0x8C, 1256, {}, 0},         // Dari
    {0x27, 1257, {}, 0},         // Lithuanian
    {0x26, 1257, {}, 0},         // Latvian
    {0x25, 1257, {}, 0},         // Estonian
    {0x2A, 1258, {}, 0},         // Vietnamese
    {0x1E, 874, {}, 0},          // Thai
};

size_t Length(const char* Src, int32_t SrcLen) {
  return SrcLen < 0 ? std::strlen(Src) + 1 : size_t(SrcLen);
}

}  // namespace

TCodePage CodePageForLcid(LCID Locale) {
  if (Locale == LOCALE_USER_DEFAULT || Locale == LOCALE_SYSTEM_DEFAULT || Locale == 0)
    return GetACP();
  const uint32_t lang = Locale & 0x3FF;
  const uint32_t sub = (Locale >> 10) & 0x3F;
  for (const TLanguagePage& l : LanguagePages) {
    if (l.Language != lang) continue;
    if (l.Sublanguages[0] == 0) return l.CodePage;
    for (uint8_t s : l.Sublanguages)
      if (s != 0 && s == sub) return l.CodePage;
    return l.OtherCodePage;
  }
  return cpWestern;
}

uint32_t AnsiCodePageForLocale(const std::string& LocaleName) {
  // language[_TERRITORY][.codeset][@modifier], or the same with '-' between
  // the parts; a four-letter part is a script.
  std::string name = Lower(LocaleName);
  std::string modifier;
  if (auto at = name.find('@'); at != std::string::npos) {
    modifier = name.substr(at + 1);
    name.resize(at);
  }
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("_-", start);
    if (end == std::string::npos) end = name.size();
    parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  const std::string& lang = parts[0];
  std::string script;
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i].size() == 4) script = parts[i];
  const bool cyrillic = script == "cyrl" || modifier == "cyrillic";
  const bool latin = script == "latn" || modifier == "latin";

  if (lang == "sr") return latin ? 1250 : 1251;
  if (lang == "az" || lang == "uz") return cyrillic ? 1251 : 1254;
  if (lang == "bs") return cyrillic ? 1251 : 1250;
  if (OneOf(lang, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "tg", "ba", "sah", "cv",
                   "os", "ce", "cu"}))
    return 1251;
  if (OneOf(lang, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "mo", "tk", "hsb", "dsb"}))
    return 1250;
  if (lang == "el") return 1253;
  if (lang == "tr") return 1254;
  if (lang == "he" || lang == "iw" || lang == "yi") return 1255;
  if (OneOf(lang, {"ar", "fa", "ur", "ps", "sd", "ug", "prs", "ckb"})) return 1256;
  if (OneOf(lang, {"lt", "lv", "et"})) return 1257;
  if (lang == "vi") return 1258;
  if (lang == "th") return 874;
  return cpWestern;
}

uint32_t GetACP() {
  const uint32_t pinned = GUserCodePage.load(std::memory_order_relaxed);
  return pinned ? pinned : EnvironmentCodePage();
}

void SetUserAnsiCodePage(uint32_t CodePage) {
  GUserCodePage.store(CodePage, std::memory_order_relaxed);
}

uint32_t CharsetToCodePage(uint8_t Charset) {
  switch (Charset) {
    case 2:
      return cpSymbol;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return OemCodePage(GetACP());
    default:
      return GetACP();  // 0 ANSI, 1 DEFAULT and sets Windows does not know
  }
}

char32_t ByteToUnicode(uint32_t CodePage, uint8_t Byte) {
  return TableFor(CodePage).ToUnicode[Byte];
}

bool UnicodeToByte(uint32_t CodePage, char32_t Ch, uint8_t& Byte) {
  const TCodePageTable& t = TableFor(CodePage);
  auto it = t.FromUnicode.find(Ch);
  if (it == t.FromUnicode.end()) return false;
  Byte = it->second;
  return true;
}

std::string AnsiToUtf8(const std::string& Text, uint32_t CodePage) {
  const TCodePageTable& t = TableFor(CodePage);
  std::u16string wide;
  if (t.MultiByte) {
    // Double-byte text needs the converter itself; what it cannot decode
    // falls back to the single-byte meaning.
    TConverterPtr conv = OpenConverter(t.ConverterName);
    UErrorCode err = U_ZERO_ERROR;
    wide.resize(Text.size() * 2 + 1);
    const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(wide.data()),
                                    int32_t(wide.size()), Text.data(), int32_t(Text.size()), &err);
    if (U_SUCCESS(err)) {
      wide.resize(size_t(n));
    } else {
      wide.clear();
    }
  }
  std::string out;
  out.reserve(Text.size() * 2);
  auto put = [&out](char32_t c) { AppendUtf8(out, c); };
  if (t.MultiByte && !wide.empty()) {
    for (size_t i = 0; i < wide.size(); ++i) {
      char32_t c = wide[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
          wide[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
        ++i;
      }
      put(c);
    }
    return out;
  }
  for (unsigned char b : Text) put(t.ToUnicode[b]);
  return out;
}

namespace {

constexpr char32_t Replacement = 0xFFFD;
// A best-fit table entry for a character that gives no byte at all.
constexpr uint16_t DropChar = 0x100;

// One UTF-8 sequence from P (N > 0 bytes available): its length, and in Ch
// the character. An ill-formed sequence gives false, U+FFFD and the length of
// its maximal ill-formed part (at least one byte), so that decoding resumes
// where a new sequence may start.
inline bool DecodeUtf8(const uint8_t* P, size_t N, char32_t& Ch, size_t& Len) {
  const uint8_t b = P[0];
  if (b < 0x80) {
    Ch = b;
    Len = 1;
    return true;
  }
  size_t need;
  char32_t c;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    c = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // overlong below U+0800
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    c = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // overlong below U+10000
    if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    Ch = Replacement;
    Len = 1;
    return false;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (k >= N || P[k] < lo || P[k] > hi) {
      Ch = Replacement;
      Len = k;
      return false;
    }
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (P[k] & 0x3F);
  }
  Ch = c;
  Len = need + 1;
  return true;
}

// The index of the first byte from I on that is 0x80 or above, looked for
// sixteen bytes at a time; N when there is none.
inline size_t SkipAscii(const uint8_t* P, size_t I, size_t N) {
#if defined(__SSE2__)
  for (; I + 16 <= N; I += 16) {
    const unsigned mask =
        unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I))));
    if (mask != 0) return I + unsigned(__builtin_ctz(mask));
  }
#endif
  for (; I < N; ++I)
    if (P[I] >= 0x80) return I;
  return N;
}

const uint16_t* BestFitTable(const TCodePageTable& t) {
  std::call_once(t.BestFitOnce, [&t] {
    constexpr size_t bmp = 0x10000;
    auto table = std::make_unique<uint16_t[]>(bmp);
    std::fill_n(table.get(), bmp, uint16_t('?'));
    if (TConverterPtr conv = OpenConverter(t.ConverterName)) {
      // The whole BMP in one call. The offsets tell which character each
      // output byte belongs to; a character that gives no byte at all is
      // one ICU drops (a default-ignorable one without a mapping, such as
      // U+200B or U+FEFF), and it is dropped here too. What has no byte,
      // not even a best fit, is the substitute "?".
      std::u16string all(bmp, u'\0');
      for (size_t u = 0; u < bmp; ++u)
        all[u] = (u >= 0xD800 && u < 0xE000) ? char16_t(Replacement) : char16_t(u);
      UErrorCode err = U_ZERO_ERROR;
      ucnv_setFallback(conv.get(), true);
      ucnv_setSubstChars(conv.get(), "?", 1, &err);
      std::string out(bmp * 2, '\0');
      std::vector<int32_t> offsets(out.size(), -1);
      char* target = out.data();
      const UChar* source = reinterpret_cast<const UChar*>(all.data());
      err = U_ZERO_ERROR;
      ucnv_fromUnicode(conv.get(), &target, out.data() + out.size(), &source, source + bmp,
                       offsets.data(), true, &err);
      if (U_SUCCESS(err)) {
        std::vector<uint8_t> bytes(bmp, 0);
        const size_t n = size_t(target - out.data());
        for (size_t k = 0; k < n; ++k) {
          const int32_t u = offsets[k];
          if (u < 0 || size_t(u) >= bmp) continue;
          table[size_t(u)] = uint8_t(out[k]);
          ++bytes[size_t(u)];
        }
        for (size_t u = 0; u < bmp; ++u) {
          if (bytes[u] == 0) table[u] = DropChar;
          if (bytes[u] > 1) table[u] = '?';  // not a single-byte mapping after all
        }
      }
    }
    // The code page's own bytes win over ICU's (undefined bytes keep their
    // Latin-1 meaning here), the lowest byte of a pair that reads the same.
    for (int b = 255; b >= 0; --b) {
      const char32_t c = t.ToUnicode[size_t(b)];
      if (c < bmp) table[c] = uint16_t(b);
    }
    for (size_t u = 0xD800; u < 0xE000; ++u) table[u] = '?';
    table[Replacement] = table[Replacement] == DropChar ? uint16_t('?') : table[Replacement];
    auto pairs = std::make_unique<uint16_t[]>(0x10000);
    std::fill_n(pairs.get(), 0x10000, DropChar);
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead)
      for (unsigned trail = 0x80; trail <= 0xBF; ++trail)
        pairs[trail << 8 | lead] = table[(lead & 0x1F) << 6 | (trail & 0x3F)];
    t.BestFit = std::move(table);
    t.Pairs = std::move(pairs);
  });
  return t.BestFit.get();
}

const uint16_t* PairTable(const TCodePageTable& t) {
  BestFitTable(t);
  return t.Pairs.get();
}

// The byte of one character for a single-byte code page, or DropChar.
inline uint16_t ToByte(const uint16_t* Table, char32_t C) {
  if (C < 0x80) return uint16_t(C);
  return C < 0x10000 ? Table[C] : uint16_t('?');
}

// Appends the byte of C at O unless the character is dropped.
inline void PutByte(uint8_t*& O, const uint16_t* Table, char32_t C) {
  const uint16_t b = ToByte(Table, C);
  *O = uint8_t(b);
  O += b != DropChar;
}

// Multi-byte code pages go through the converter itself; Chars are UTF-16.
// The result is written to Out, which has room for OutRoom bytes; returns
// its length.
size_t FromUnicodeByConverter(const TCodePageTable& t, const std::u16string& Chars, char* Out,
                              size_t OutRoom) {
  TConverterPtr conv = OpenConverter(t.ConverterName);
  std::string out;
  if (conv) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFallback(conv.get(), true);
    ucnv_setSubstChars(conv.get(), "?", 1, &err);
    out.resize(Chars.size() * 4 + 4);
    err = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(conv.get(), out.data(), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(Chars.data()), int32_t(Chars.size()), &err);
    out.resize(U_SUCCESS(err) ? size_t(n) : 0);
  }
  if (out.empty() && !Chars.empty()) {
    for (char16_t c : Chars) out += c < 0x80 ? char(c) : '?';
  }
  // Every character came from at least as many input bytes as it gives
  // output bytes in any Windows code page; the cut only guards the contract.
  const size_t n = std::min(out.size(), OutRoom);
  std::memcpy(Out, out.data(), n);
  return n;
}

inline void PutUtf16(std::u16string& S, char32_t C) {
  if (C >= 0x10000) {
    S += char16_t(0xD800 + ((C - 0x10000) >> 10));
    S += char16_t(0xDC00 + ((C - 0x10000) & 0x3FF));
  } else {
    S += char16_t(C);
  }
}

}  // namespace

bool IsValidUtf8(const char* Data, size_t Size, bool* NonAscii) {
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  bool high = false;
  size_t i = 0;
  while (i < Size) {
    if (p[i] < 0x80) {
      i = SkipAscii(p, i, Size);
      continue;
    }
    // A text of other scripts is mostly sequences back to back.
    const size_t run = PlainUtf8Triples(p + i, Size - i);
    if (run > 0) {
      i += run;
      high = true;
      continue;
    }
    const size_t len = WellFormedUtf8Length(p + i, Size - i);
    if (len == 0) return false;
    high = true;
    i += len;
  }
  if (NonAscii != nullptr) *NonAscii = high;
  return true;
}

namespace {

// ASCII from P[I] a block at a time, up to the first byte of a block that is
// 0x80 or above (or the last whole block). While nothing has been shortened
// yet the bytes are already in place; after that a block is loaded before
// it is stored, and the store ends at or before the block's own end. The
// ASCII start of a mixed block may be stored whole only when the output lies
// a block or more behind: what it writes past that start is then input
// already read, overwritten by the output that follows.
inline void CopyAsciiBlocks(const uint8_t* P, size_t N, size_t& I, uint8_t*& O) {
#if defined(__SSE2__)
  constexpr size_t Block = 16;
#else
  constexpr size_t Block = 8;
  constexpr uint64_t HighBits = 0x8080808080808080u;
#endif
  while (I + Block <= N) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I));
    const unsigned mask = unsigned(_mm_movemask_epi8(x));
    auto store = [&x](uint8_t* To) { _mm_storeu_si128(reinterpret_cast<__m128i*>(To), x); };
    auto firstHigh = [mask] { return size_t(__builtin_ctz(mask)); };
#else
    uint64_t x;
    std::memcpy(&x, P + I, 8);
    const uint64_t mask = x & HighBits;
    auto store = [&x](uint8_t* To) { std::memcpy(To, &x, 8); };
    auto firstHigh = [mask] { return size_t(__builtin_ctzll(mask)) >> 3; };
#endif
    const uintptr_t behind = reinterpret_cast<uintptr_t>(P + I) - reinterpret_cast<uintptr_t>(O);
    if (mask == 0) {
      if (behind != 0) store(O);
      I += Block;
      O += Block;
      continue;
    }
    const size_t k = firstHigh();
    if (behind >= Block)
      store(O);
    else if (behind != 0)
      std::memmove(O, P + I, k);
    I += k;
    O += k;
    return;
  }
}

// Two-byte sequences two at a time from P[I] while they follow each other,
// as in a word of Cyrillic or Greek: one table look-up checks and maps each
// of them. W holds the four bytes at P[I]. False, with nothing done, when
// the first two bytes are no two-byte sequence the table maps.
inline bool ConvertTwoByteRun(const uint8_t* P, size_t N, const uint16_t* Pairs, uint32_t W,
                              size_t& I, uint8_t*& O) {
  uint16_t v = Pairs[W & 0xFFFF];
  if (v > 0xFF) return false;
  for (;;) {
    const uint16_t v2 = Pairs[W >> 16];
    O[0] = uint8_t(v);
    if (v2 > 0xFF) {
      O += 1;
      I += 2;
      return true;
    }
    O[1] = uint8_t(v2);
    O += 2;
    I += 4;
    if (I + 4 > N) return true;
    std::memcpy(&W, P + I, 4);
    W = le32toh(W);
    v = Pairs[W & 0xFFFF];
    if (v > 0xFF) return true;
  }
}

// A well-formed three-byte sequence in W (the four bytes at P[I]), as quotes
// and dashes are; false, with nothing done, for anything else.
inline bool ConvertThreeByte(uint32_t W, const uint16_t* Table, size_t& I, uint8_t*& O) {
  if ((W & 0xC0C0F0) != 0x8080E0) return false;
  const size_t c = (W & 0x0F) << 12 | (W >> 2 & 0xFC0) | (W >> 16 & 0x3F);
  // Neither overlong nor a surrogate.
  if (c < 0x800 || c - 0xD800 < 0x800) return false;
  const uint16_t v = Table[c];
  *O = uint8_t(v);
  O += v != DropChar;
  I += 3;
  return true;
}

// One character from P[I] the general way. Strict: false at an ill-formed
// sequence, with nothing done; otherwise it becomes U+FFFD.
template <bool Strict>
inline bool ConvertOneChar(const uint8_t* P, size_t N, const uint16_t* Table, size_t& I,
                           uint8_t*& O) {
  char32_t ch;
  size_t len;
  if (!DecodeUtf8(P + I, N - I, ch, len) && Strict) return false;
  PutByte(O, Table, ch);
  I += len;
  return true;
}

// UTF-8 from P[0, N) into single-byte text at O (O at or before P, never
// ahead of the input), through a best-fit table. Strict: stops at the first
// ill-formed sequence and returns false with Stop at its offset (the bytes
// before it may have been overwritten); otherwise ill-formed parts become
// U+FFFD. Returns true with the output's length in Length.
//
// Dense non-ASCII text (Cyrillic, Greek) alternates short runs of two-byte
// letters with single ASCII spaces and marks, so the loop handles every
// character inline and returns to the block-wise ASCII copy only where two
// ASCII bytes follow each other.
template <bool Strict>
bool ConvertUtf8Single(const uint8_t* P, size_t N, const uint16_t* Table, const uint16_t* Pairs,
                       uint8_t* O, size_t& Length, size_t& Stop) {
  uint8_t* const start = O;
  size_t i = 0;
  while (i < N) {
    CopyAsciiBlocks(P, N, i, O);
    // Characters one by one while four bytes remain, so that no sequence
    // needs a bounds check.
    while (i + 4 <= N) {
      const uint8_t b = P[i];
      if (b < 0x80) {
        *O++ = b;
        ++i;
        if (P[i] < 0x80) break;
        continue;
      }
      uint32_t w;
      std::memcpy(&w, P + i, 4);
      w = le32toh(w);
      if (b < 0xE0 ? ConvertTwoByteRun(P, N, Pairs, w, i, O) : ConvertThreeByte(w, Table, i, O))
        continue;
      if (!ConvertOneChar<Strict>(P, N, Table, i, O)) {
        Stop = i;
        return false;
      }
    }
    if (i + 4 > N) break;
  }
  // The last bytes.
  while (i < N) {
    if (!ConvertOneChar<Strict>(P, N, Table, i, O)) {
      Stop = i;
      return false;
    }
  }
  Length = size_t(O - start);
  return true;
}

}  // namespace

size_t ConvertUtf8ToCodePage(const char* Src, size_t Size, uint32_t CodePage, char* Out) {
  const TCodePageTable& t = TableFor(CodePage);
  const auto* p = reinterpret_cast<const uint8_t*>(Src);
  if (t.MultiByte) {
    std::u16string chars;
    chars.reserve(Size);
    for (size_t i = 0; i < Size;) {
      char32_t c;
      size_t len;
      DecodeUtf8(p + i, Size - i, c, len);
      PutUtf16(chars, c);
      i += len;
    }
    return FromUnicodeByConverter(t, chars, Out, Size);
  }
  size_t length = 0, stop = 0;
  ConvertUtf8Single<false>(p, Size, BestFitTable(t), PairTable(t), reinterpret_cast<uint8_t*>(Out),
                           length, stop);
  return length;
}

bool ConvertValidUtf8ToCodePage(char* Data, size_t Size, uint32_t CodePage, size_t& Length,
                                size_t& Stop) {
  const TCodePageTable& t = TableFor(CodePage);
  if (t.MultiByte) {
    // Double-byte pages check first and convert through the converter.
    if (!IsValidUtf8(Data, Size)) {
      Stop = 0;
      return false;
    }
    Length = ConvertUtf8ToCodePage(Data, Size, CodePage, Data);
    return true;
  }
  auto* p = reinterpret_cast<uint8_t*>(Data);
  return ConvertUtf8Single<true>(p, Size, BestFitTable(t), PairTable(t), p, Length, Stop);
}

size_t ConvertUtf16ToCodePage(const char* Src, size_t Size, bool BigEndian, uint32_t CodePage,
                              char* Out) {
  const TCodePageTable& t = TableFor(CodePage);
  const auto* p = reinterpret_cast<const uint8_t*>(Src);
  const size_t hiByte = BigEndian ? 0 : 1;
  auto unit = [&](size_t i) -> char32_t {
    return char32_t(p[i + hiByte] << 8 | p[i + 1 - hiByte]);
  };
  // Calls Put for each character in turn.
  auto decode = [&](auto&& Put) {
    size_t i = 0;
    for (; i + 2 <= Size; i += 2) {
      char32_t c = unit(i);
      if (c >= 0xD800 && c < 0xDC00 && i + 4 <= Size && unit(i + 2) >= 0xDC00 &&
          unit(i + 2) < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
        i += 2;
      } else if (c >= 0xD800 && c < 0xE000) {
        c = Replacement;
      }
      Put(c);
    }
    if (i < Size) Put(Replacement);
  };
  if (t.MultiByte) {
    std::u16string chars;
    chars.reserve(Size / 2 + 1);
    decode([&chars](char32_t c) { PutUtf16(chars, c); });
    return FromUnicodeByConverter(t, chars, Out, Size);
  }
  const uint16_t* table = BestFitTable(t);
  auto* o = reinterpret_cast<uint8_t*>(Out);
  decode([&o, table](char32_t c) { PutByte(o, table, c); });
  return size_t(o - reinterpret_cast<uint8_t*>(Out));
}

std::string Utf8ToCodePage(const std::string& Text, uint32_t CodePage) {
  std::string out(Text);
  out.resize(ConvertUtf8ToCodePage(out.data(), out.size(), CodePage, out.data()));
  return out;
}

int32_t LCMapStringA(LCID Locale, uint32_t MapFlags, const char* Src, int32_t SrcLen, char* Dest,
                     int32_t DestLen) {
  const bool upper = MapFlags == LCMAP_UPPERCASE;
  if (!Src || SrcLen == 0 || DestLen < 0 || (!upper && MapFlags != LCMAP_LOWERCASE)) return 0;
  const size_t len = Length(Src, SrcLen);
  if (len > size_t(INT32_MAX)) return 0;
  if (DestLen == 0) return int32_t(len);  // the size the caller needs
  if (!Dest || size_t(DestLen) < len) return 0;
  const TCodePageTable& t = TableFor(CodePageForLcid(Locale));
  for (size_t i = 0; i < len; ++i)
    Dest[i] = char((upper ? t.Upper : t.Lower)[static_cast<uint8_t>(Src[i])]);
  return int32_t(len);
}

uint32_t CharUpperBuffA(char* Buffer, uint32_t Length) {
  if (!Buffer) return 0;
  const TCodePageTable& t = TableFor(GetACP());
  for (uint32_t i = 0; i < Length; ++i) Buffer[i] = char(t.Upper[static_cast<uint8_t>(Buffer[i])]);
  return Length;
}

bool GetStringTypeExA(LCID Locale, uint32_t InfoType, const char* Src, int32_t SrcLen,
                      uint16_t* CharType) {
  if (!Src || !CharType || SrcLen == 0 || InfoType != CT_CTYPE1) return false;
  const TCodePageTable& t = TableFor(CodePageForLcid(Locale));
  const size_t len = Length(Src, SrcLen);
  for (size_t i = 0; i < len; ++i) CharType[i] = t.Type[static_cast<uint8_t>(Src[i])];
  return true;
}

int32_t AnsiCompareText(const std::string& A, const std::string& B) {
  const TCodePageTable& t = TableFor(GetACP());
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t a = t.Upper[static_cast<uint8_t>(A[i])];
    const int32_t b = t.Upper[static_cast<uint8_t>(B[i])];
    if (a != b) return a - b;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

bool IsSingleByteCodePage(TCodePage CodePage) {
  return !TableFor(CodePage).MultiByte;
}

std::array<uint8_t, 256> UpperCaseMap(TCodePage CodePage) {
  return TableFor(CodePage).Upper;
}

std::array<uint16_t, 256> CharTypeTable(TCodePage CodePage) {
  return TableFor(CodePage).Type;
}

bool CountUtf8Characters(const char* Data, size_t Size, bool Strict, TCharCounts& Counts,
                         bool* NonAscii) {
  Counts.assign(AstralCount + 1, 0);
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  bool high = false;
  size_t i = 0;
  while (i < Size) {
    i = SkipAscii(p, i, Size);
    if (i >= Size) break;
    char32_t c;
    size_t len;
    const bool ok = DecodeUtf8(p + i, Size - i, c, len);
    if (!ok && Strict) return false;
    if (ok) {
      high = true;
      ++Counts[std::min<char32_t>(c, AstralCount)];
    }
    i += len;
  }
  if (NonAscii != nullptr) *NonAscii = high;
  return true;
}

void CountUtf16Characters(const char* Data, size_t Size, bool BigEndian, TCharCounts& Counts) {
  Counts.assign(AstralCount + 1, 0);
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  const size_t hiByte = BigEndian ? 0 : 1;
  for (size_t i = 0; i + 2 <= Size; i += 2) {
    const char32_t c = char32_t(p[i + hiByte] << 8 | p[i + 1 - hiByte]);
    // Surrogates stand for characters no 8-bit code page has: each leading
    // one counts one of them.
    if (c >= 0x80 && (c < 0xD800 || c >= 0xE000)) ++Counts[c];
    if (c >= 0xD800 && c < 0xDC00) ++Counts[AstralCount];
  }
}

TCodePage FitCodePage(const TCharCounts& Counts, TCodePage Locale) {
  if (!IsSingleByteCodePage(Locale)) return Locale;
  // The order in which ties that do not involve Locale are settled.
  static constexpr TCodePage Candidates[] = {1252, 1250, 1251, 1253, 1254,
                                             1255, 1256, 1257, 1258, 874};
  auto score = [&Counts](TCodePage CodePage) {
    uint64_t n = 0;
    for (const auto& [ch, byte] : TableFor(CodePage).FromUnicode)
      if (ch >= 0x80 && ch < Counts.size()) n += Counts[ch];
    return n;
  };
  TCodePage best = 0;
  uint64_t bestScore = 0;
  for (TCodePage cp : Candidates) {
    const uint64_t n = score(cp);
    if (best == 0 || n > bestScore) {
      best = cp;
      bestScore = n;
    }
  }
  const bool localeCandidate =
      std::find(std::begin(Candidates), std::end(Candidates), Locale) != std::end(Candidates);
  if (localeCandidate && score(Locale) == bestScore) return Locale;
  return best;
}

const std::vector<TByteEncoding>& ByteEncodings() {
  // Code: Windows numbers the other encodings as it knows them.
  static const std::vector<TByteEncoding> encodings = {
      {"windows-1250", 1250, 1250}, {"windows-1251", 1251, 1251}, {"windows-1252", 1252, 1252},
      {"windows-1253", 1253, 1253}, {"windows-1254", 1254, 1254}, {"windows-1255", 1255, 1255},
      {"windows-1256", 1256, 1256}, {"windows-1257", 1257, 1257}, {"windows-1258", 1258, 1258},
      {"windows-874", 874, 874},    {"ISO-8859-1", 28591, 1252},  {"ISO-8859-2", 28592, 1250},
      {"ISO-8859-5", 28595, 1251},  {"ISO-8859-7", 28597, 1253},  {"ISO-8859-9", 28599, 1254},
      {"ISO-8859-15", 28605, 1252}, {"KOI8-R", 20866, 1251},      {"KOI8-U", 21866, 1251},
      {"IBM866", 866, 1251},
  };
  return encodings;
}

const TByteEncoding* FindByteEncoding(const std::string& Name) {
  const std::string name = Lower(Name);
  for (const TByteEncoding& e : ByteEncodings())
    if (Lower(e.Name) == name) return &e;
  return nullptr;
}

std::array<uint8_t, 256> RecodeTable(TCodePage From, TCodePage To) {
  const TCodePageTable& from = TableFor(From);
  const uint16_t* to = BestFitTable(TableFor(To));
  std::array<uint8_t, 256> table{};
  for (size_t b = 0; b < 256; ++b) {
    const uint16_t v = ToByte(to, from.ToUnicode[b]);
    table[b] = v == DropChar ? uint8_t('?') : uint8_t(v);
  }
  return table;
}
